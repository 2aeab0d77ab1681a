// The main window's file commands offscreen, file dialogs and message boxes answered through their
// seams: open and new with the save question, saves (extension, gzip, a failing write, a folder that
// takes no file), the exit prompt (the ending exit in a child process), the progress dialog of a
// large load, fit and zoom, the title of gzip models, Properties and help.
#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "display/gdisplay.h"
#include "kernel/classids.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/naming.h"
#include "kernel/noderecords.h"
#include "console/paths.h"
#include "kernel/records.h"
#include "kernel/walkers.h"
#include "match/querymanager.h"
#include "gui_test_support.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/fitzoom.h"
#include "shell/gui/guistart.h"
#include "shell/gui/localsettings.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/properties.h"
#include "shell/gui/windowcommands.h"
#include "shell/options.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"
#include "symfile/modelroots.h"
#include "symfile/symsave.h"
#include "console/tests/filesizelimit.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>

#include <sys/resource.h>
#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>

namespace {

using guitest::Run;

using guitest::RunGui;

// The boxes: their texts in order, and the button each is answered with.
QStringList g_texts;
QString g_button;
// Answers for the next boxes in turn, before g_button.
QStringList g_buttons;
// Runs once inside the next box, before it is answered: a command that comes while the box is up.
std::function<void()> g_duringBox;
void Answer(QDialog* dialog)
{
    if (g_duringBox) {
        const std::function<void()> during = std::move(g_duringBox);
        g_duringBox = nullptr;
        during();
    }
    const QString button = g_buttons.isEmpty() ? g_button : g_buttons.takeFirst();
    QString text;
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog))
        text = box->textLabel()->text();
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        text = box->text();
    g_texts << text;
    std::printf("box: %s\n", text.toUtf8().constData());
    std::fflush(stdout);
    dialog->show();
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (!button.isEmpty() && b->text().remove(QLatin1Char('&')) == button) {
            QTest::mouseClick(b, Qt::LeftButton);
            break;
        }
    dialog->hide();
}

// The file dialogs: what they were asked, and the name and filter chosen.
FileDialogAnswer g_choice;
QList<FileDialogRequest> g_requests;
// Runs once inside the next file dialog, before it is answered.
std::function<void()> g_duringFileDialog;
FileDialogAnswer Choose(QWidget*, const FileDialogRequest& request)
{
    g_requests << request;
    if (g_duringFileDialog) {
        const std::function<void()> during = std::move(g_duringFileDialog);
        g_duringFileDialog = nullptr;
        during();
    }
    return g_choice;
}

QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Opens through File > Open; the boxes of the load itself (a model without currencies is told so)
// are set aside in g_loadTexts.
QStringList g_loadTexts;
void Open(QORBQtMainWindow* window, const QString& path, const QString& filter = QStringLiteral("*.sym"))
{
    g_choice = FileDialogAnswer{path, filter};
    window->slotLoadSym();
    g_loadTexts = g_texts;
    g_texts.clear();
}

int CountSelected(void* count, void* object)
{
    if (static_cast<Element*>(object)->flags & ObjFlagSelected)
        ++*static_cast<int*>(count);
    return 0;
}

Node* NodeNamed(const char* name)
{
    return FindNodeByName(CurrentModelRoot()->topGraph, name, nullptr);
}

// Node a inside Block "B1" at the given relative x, found in any graph.
Node* FindDeep(Graph* graph, const char* name)
{
    for (Node* n = graph ? graph->firstNode : nullptr; n; n = reinterpret_cast<Node*>(n->base.base.next)) {
        if (n->name && QByteArray(n->name) == name)
            return n;
        if (n->base.base.base.classId == ClassBlock)
            if (Node* inner = FindDeep(reinterpret_cast<Block*>(n)->graph, name))
                return inner;
    }
    return nullptr;
}

QString LogText()
{
    return ReadText(QDir::currentPath() + "/tav.log");
}

} // namespace

class GuiWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void openAndNewModel();
    void loadKeepsBlockMembersAndMakesThemRelative();
    void loadAllRefusesOtherKinds();
    void recentFilesReopen();
    void saveAddsTheExtension();
    void saveAsksAboutReportsFirst();
    void declinedReportsLeaveTheirGroup();
    void aReportClosedWhileItsBoxIsUp();
    void saveGzipModelAndTitles();
    void failingSavesKeepTheFileAndTheChanges();
    void failedSaveAsKeepsTheModelsName();
    void aNewWhileTheSaveDialogIsUp();
    void unsavedReportsStopTheExitAndTheLoad();
    void aLoadThatStoppedLeavesTheModelUntitled();
    void exitPrompts();
    void exitWithNoEndsTheProcess_data();
    void exitWithNoEndsTheProcess();
    void largeLoadShowsProgress();
    void fitAndZoom();
    void propertiesDialog();
    void anEditedDescriptionIsNotDroppedUnasked();
    void helpDocument();
    void fileNamesAreCleaned();
    void typedNamesKeepTheirExtension_data();
    void typedNamesKeepTheirExtension();
    void saveAsStartsOnTheModelAndKeepsTypedNames();
    void modelsWithoutCurrenciesLoad();
    void formatBlockAndLayoutModel();
    void theCrashSaveInReportModeWritesTheModel();
    void aDeclinedOpenKeepsTheShownModel();
    void aModelAScriptLoadsIsTheOneTheQuestionsSave();
    void aModelSavedInReportModeKeepsTheReportShown();
    void aFailedSaveAtTheQuestionKeepsTheUntitledName();

private:
    QTemporaryDir dir_;
    QString example_;
};

void GuiWindowTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("QORBHOME", (dir_.path() + "/inst").toUtf8());
    qputenv("TAV_NO_PANIC_SAVE", "1");
    QDir::setCurrent(dir_.path());
    const QByteArray log = (dir_.path() + "/tav.log").toUtf8();
    char a0[] = "tav_ui", a1[] = "-log";
    char* argv[] = {a0, a1, const_cast<char*>(log.constData()), nullptr};
    int argc = 3;
    ParseCommandLineOptions(&argc, argv);
    RegisterGuiShell();
    example_ = QDir::cleanPath(QStringLiteral(TAV_TESTDATA_DIR "/example.sym"));
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
    Run(script::kReturnFromUi, {"returnfromui", "y"});
    Run(script::kCopyright, {"copyright", "n"});
    SetDialogRunner(Answer);
    SetFileDialogRunner(Choose);
}

void GuiWindowTest::init()
{
    g_texts.clear();
    g_button.clear();
    g_buttons.clear();
    g_requests.clear();
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
}

void GuiWindowTest::openAndNewModel()
{
    RunGui([this](QORBQtMainWindow* w) {
        // A node selected before the open: nothing of the new model comes selected.
        GdSetFlags(&NodeNamed("Depot")->base, ObjFlagSelected, 0);
        Open(w, example_);
        QCOMPARE(g_requests.size(), 1);
        QCOMPARE(g_requests[0].filters, QStringLiteral("*.sym;;*.sym.gz;;*.symgz"));
        QVERIFY(!g_requests[0].save);
        // Neither asked to save nor stopped: a model without currencies gets the default one.
        QCOMPARE(g_loadTexts, QStringList());
        QVERIFY(CurrentModelRoot()->currencyFirst);
        QCOMPARE(QByteArray(CurrentModelRoot()->currencyFirst->code), QByteArray("Default"));
        QVERIFY(LogText().contains(QStringLiteral("LoadAll: loaded \"%1\"").arg(example_)));
        QCOMPARE(w->windowTitle(), QStringLiteral("Meridane:   %1 | Week 1").arg(example_));
        int selected = 0;
        ForEachNodeAndArc(CurrentModelRoot()->topGraph, CountSelected, &selected);
        ForEachBucketWithFlags(CurrentModelRoot()->topGraph, ObjFlagSelected, CountSelected, &selected);
        QCOMPARE(selected, 0);
        QVERIFY(!IsDocumentModified());
        QCOMPARE(ModelQueryManager::instance()->mainRecord()->name(), example_);
        QCOMPARE(DisplayWidget()->graph(), CurrentModelRoot()->topGraph);

        // New on a modified model asks; Cancel changes nothing.
        Root* before = CurrentModelRoot();
        const QString title = w->windowTitle();
        SetDocumentModified(true);
        g_button = QStringLiteral("Cancel");
        w->slotClear();
        QCOMPARE(g_texts, QStringList{QStringLiteral("Do you want to save changes to \"%1\"?").arg(example_)});
        QCOMPARE(CurrentModelRoot(), before);
        QCOMPARE(w->windowTitle(), title);
        QVERIFY(IsDocumentModified());
        // No: an empty untitled model.
        g_texts.clear();
        g_button = QStringLiteral("No");
        w->slotClear();
        QCOMPARE(g_texts.size(), 1);
        QVERIFY(IsUntitledFileName(GetModelPath()));
        QVERIFY(w->windowTitle().contains(GetModelPath()));
        QCOMPARE(CurrentModelRoot()->topGraph->firstNode, nullptr);
        QVERIFY(!IsDocumentModified());
        // The console's load while the window is up: the title follows it.
        QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/symfile/views/blocks.sym"}), 1);
        QVERIFY2(w->windowTitle().contains(QStringLiteral("/symfile/views/blocks.sym | ")), qPrintable(w->windowTitle()));
        QCOMPARE(DisplayWidget()->graph(), CurrentModelRoot()->topGraph);
        g_texts.clear();
        // The untitled name names no file: the recent files keep the model opened before it, behind
        // the one the console loaded, as the window's own load records it.
        const QString ini = ReadText(QDir::homePath() + "/.tav.ini");
        QVERIFY2(ini.contains(QStringLiteral("lastQorbFile[1]=" TAV_TESTDATA_DIR "/symfile/views/blocks.sym")), qPrintable(ini));
        QVERIFY2(ini.contains(QStringLiteral("lastQorbFile[2]=") + example_), qPrintable(ini));
        QVERIFY(!ini.contains(QStringLiteral("untitled")));
    });
}

void GuiWindowTest::loadKeepsBlockMembersAndMakesThemRelative()
{
    const QString blocks = QStringLiteral(TAV_TESTDATA_DIR "/symfile/views/blocks.sym");
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/symfile/views/blocks.sym"}), 1);
    const int consoleX = FindDeep(CurrentModelRoot()->topGraph, "P2")->x;
    const int consoleBlockX = FindDeep(CurrentModelRoot()->topGraph, "B2")->x;
    RunGui([&](QORBQtMainWindow* w) {
        // The window's open reads the same positions as the console's load: members stay relative
        // to their Block once, not twice.
        Open(w, blocks);
        Graph* top = CurrentModelRoot()->topGraph;
        QCOMPARE(FindDeep(top, "P2")->x, consoleX);
        QCOMPARE(FindDeep(top, "B2")->x, consoleBlockX);

        Node* b1 = FindDeep(top, "B1");
        Node* s1 = FindDeep(top, "S1");
        Node* b2 = FindDeep(top, "B2");
        Node* p2 = FindDeep(top, "P2");
        QVERIFY(b1 && s1 && b2 && p2 && b2->containingBlock == reinterpret_cast<Block*>(b1));
        b1->x = 40;
        s1->x = 100;
        b2->x = 10;
        p2->x = 70;
        MakeBlockMembersRelative(b1);
        QCOMPARE(s1->x, 60);
        QCOMPARE(b2->x, 10);
        QCOMPARE(p2->x, 20); // relative to the nested block's 10 + 40
        MakeBlockMembersRelative(s1); // not a Block: nothing
        QCOMPARE(s1->x, 60);
        b1->x = -2147483000;
        s1->x = 2147483000;
        MakeBlockMembersRelative(b1);
        QCOMPARE(s1->x, 2147482647);
        SetDocumentModified(false);
    });
}

void GuiWindowTest::loadAllRefusesOtherKinds()
{
    RunGui([this](QORBQtMainWindow* w) {
        Open(w, example_);
        Root* before = CurrentModelRoot();
        for (int kind : {int(kFileKindImport), int(kFileKindMap), int(kFileKindNone), int(kFileKindImportGz)}) {
            SetFileKind(kind);
            SetModelFileName(example_);
            std::unique_ptr<LoadFileManager> manager = CreateLoadFileManager(example_.toUtf8().constData());
            QVERIFY(manager->isOpen());
            QVERIFY(!LoadAll(manager.get()));
            QCOMPARE(CurrentModelRoot(), before);
            QVERIFY(CurrentModelRoot()->topGraph->firstNode);
        }
        SetFileKind(kFileKindModel);
    });
}

void GuiWindowTest::recentFilesReopen()
{
    const QString gone = dir_.path() + "/gone.sym";
    QVERIFY(QFile::copy(example_, gone));
    RunGui([&](QORBQtMainWindow* w) {
        Open(w, gone);
        Open(w, QStringLiteral(TAV_TESTDATA_DIR "/symfile/views/blocks.sym"));
        auto entry = [](const QString& path) -> QAction* {
            for (QAction* a : ButtonList::instance(false)->recentFileActions())
                if (a->data().toString() == path)
                    return a;
            return nullptr;
        };
        QAction* again = entry(gone);
        QVERIFY(again);
        // A modified model is asked about first; Cancel keeps it.
        SetDocumentModified(true);
        g_button = QStringLiteral("Cancel");
        again->trigger();
        QCOMPARE(g_texts.size(), 1);
        QVERIFY(GetModelPath().endsWith(QStringLiteral("blocks.sym")));
        SetDocumentModified(false);
        g_texts.clear();
        again->trigger();
        QCOMPARE(GetModelPath(), gone);
        QVERIFY(w->windowTitle().contains(gone));
        // A file that went away is told.
        Open(w, example_);
        QFile::remove(gone);
        entry(gone)->trigger();
        QCOMPARE(g_texts.value(0), QStringLiteral("Could not open file \"%1\".  Load from file \"%1\" failed (errno=%2).")
                                       .arg(gone)
                                       .arg(ENOENT));
        QCOMPARE(GetModelPath(), example_);
    });
}

void GuiWindowTest::saveAddsTheExtension()
{
    RunGui([this](QORBQtMainWindow* w) {
        Open(w, example_);
        const QString plain = dir_.path() + "/plan";
        SetModelPath(plain);
        SetDocumentModified(true);
        const qint64 start = LogText().size();
        w->slotSaveSym();
        QVERIFY(QFile::exists(plain + ".sym"));
        QVERIFY(!QFile::exists(plain));
        QCOMPARE(GetModelPath(), plain + ".sym");
        QVERIFY(!IsDocumentModified());
        QVERIFY(ReadText(plain + ".sym").contains(QStringLiteral("\"Blast Furnace\"")));
        const QString log = LogText().mid(start);
        int at = 0;
        for (const char* line : {"slotSaveSym: initializing", "Save_FlowMode: calling SaveSymFile",
                                 "SaveSymFile: initializing", "SaveSymFile: calling SaveAll", "SaveAll: initializing",
                                 "SaveAll: finished", "SaveSymFile: finsihed calling SaveAll",
                                 "SaveSymFile:  calling CheckForNodeCollisions", "SaveSymFile: finished",
                                 "slotSaveSym: finished"}) {
            const int found = log.indexOf(QString::fromLatin1(line), at);
            QVERIFY2(found >= 0, line);
            at = found;
        }
        QVERIFY(g_texts.isEmpty());
        // The saved file is first among the recent files.
        QVERIFY(ReadText(dir_.path() + "/.tav.ini").contains(QStringLiteral("lastQorbFile[1]=") + plain + ".sym"));
    });
}

void GuiWindowTest::saveAsksAboutReportsFirst()
{
    RunGui([this](QORBQtMainWindow* w) {
        Open(w, example_);
        ModelQueryManager* queries = ModelQueryManager::instance();
        const QString untitled = queries->makeUntitledQueryPath();
        ModelQuery* fresh = queries->createQuery(queries->rootGroup(), untitled, QStringLiteral("fresh"), true, false);
        QVERIFY(fresh && fresh->isUntitled());
        const QString kept = dir_.path() + "/kept.smt";
        ModelQuery* changed = queries->createQuery(queries->rootGroup(), kept, QStringLiteral("kept"), true, false);
        QVERIFY(changed && !changed->isUntitled());
        changed->modified = true;
        // The never-saved report is told it goes away when not saved; the saved one is asked about
        // its changes. No to both: the new report is removed, the other stays.
        g_button = QStringLiteral("No");
        SetModelPath(dir_.path() + "/reports.sym");
        SetDocumentModified(true);
        w->slotSaveSym();
        QVERIFY(QFile::exists(dir_.path() + "/reports.sym"));
        const QStringList reports = g_texts.mid(0, 2);
        QVERIFY2(reports.contains(QStringLiteral("Do you want to save the report \"%1\" (the report will be removed if "
                                                 "it is not saved)?")
                                      .arg(QFileInfo(untitled).completeBaseName())),
                 qPrintable(g_texts.join(QLatin1Char('|'))));
        QVERIFY2(reports.contains(QStringLiteral("Do you want to save changes to the report \"kept\"?")),
                 qPrintable(g_texts.join(QLatin1Char('|'))));
        QVERIFY(queries->findQuery(untitled) == nullptr);
        QVERIFY(queries->findQuery(kept) != nullptr);
        queries->removeQueryFromGroup(kept, queries->rootGroup()->name());
        g_texts.clear();
        g_button.clear();
    });
}

void GuiWindowTest::declinedReportsLeaveTheirGroup()
{
    // A never-saved report filed in a group of its own, declined before the model is written: it
    // leaves that group, so the written model does not name it.
    struct Case {
        const char* name;
        QStringList answers; // the report's prompt, then the model's
        bool newModel;       // File > New (else File > Save)
    };
    const Case cases[] = {
        {"save", {"No"}, false},
        {"new model", {"No", "Yes"}, true},
    };
    for (const Case& c : cases) {
        RunGui([&](QORBQtMainWindow* w) {
            Open(w, example_);
            ModelQueryManager* queries = ModelQueryManager::instance();
            ModelQueryGroup* weekly = queries->addGroup(queries->rootGroup()->name(), QStringLiteral("Weekly"),
                                                        QString(), false);
            QVERIFY(weekly);
            const QString untitled = queries->makeUntitledQueryPath();
            QVERIFY(queries->createQuery(weekly, untitled, QStringLiteral("fresh"), true, false));
            const QString saved = dir_.path() + "/declined-" + QString::fromLatin1(c.name).replace(' ', '-') + ".sym";
            SetModelPath(saved);
            queries->mainRecord()->setName(saved);
            SetDocumentModified(true);
            g_buttons = c.answers;
            g_texts.clear();
            if (c.newModel)
                w->slotClear();
            else
                w->slotSaveSym();
            QVERIFY2(g_texts.size() == c.answers.size(), qPrintable(g_texts.join(QLatin1Char('|'))));
            const QString text = ReadText(saved);
            QVERIFY2(text.contains(QStringLiteral("\"Blast Furnace\"")), c.name);
            QVERIFY2(!text.contains(QFileInfo(untitled).fileName()), c.name);
            if (!c.newModel) {
                QVERIFY2(queries->findQuery(untitled) == nullptr, c.name);
                QCOMPARE(queries->getGroupQueryCount(QStringLiteral("Weekly")), 0);
            }
            queries->deleteGroup(QStringLiteral("Weekly"));
            SetDocumentModified(false);
            g_buttons.clear();
        });
    }
}

void GuiWindowTest::aReportClosedWhileItsBoxIsUp()
{
    // A recent file opened while the question about an untitled report is up declines that report
    // and saves the model; the question answered after it finds the report gone and asks no more.
    QStringList files;
    for (const char* name : {"third.sym", "second.sym", "first.sym"}) {
        files << dir_.path() + "/closed-" + name;
        QVERIFY(QFile::copy(example_, files.last()));
    }
    RunGui([&](QORBQtMainWindow* w) {
        for (const QString& file : files)
            Open(w, file);
        auto entry = [](const QString& path) -> QAction* {
            for (QAction* a : ButtonList::instance(false)->recentFileActions())
                if (a->data().toString() == path)
                    return a;
            return nullptr;
        };
        QAction* third = entry(files[0]);
        QAction* second = entry(files[1]);
        QVERIFY(third && second);
        ModelQueryManager* queries = ModelQueryManager::instance();
        const QString untitled = queries->makeUntitledQueryPath();
        QVERIFY(queries->createQuery(queries->rootGroup(), untitled, QStringLiteral("fresh"), true, false));
        g_texts.clear();
        // Inside the first box: the report declined, the model saved, the second file opened.
        g_buttons = QStringList{QStringLiteral("No"), QStringLiteral("Yes"), QStringLiteral("No")};
        g_duringBox = [second] { second->trigger(); };
        third->trigger();
        QVERIFY2(g_texts.size() == 3, qPrintable(g_texts.join(QLatin1Char('|'))));
        QVERIFY(g_texts[1].startsWith(QStringLiteral("Do you want to save changes to \"")));
        QVERIFY(queries->findQuery(untitled) == nullptr);
        QCOMPARE(GetModelPath(), files[0]);
        QVERIFY(!IsDocumentModified());
        g_buttons.clear();
    });
}

void GuiWindowTest::saveGzipModelAndTitles()
{
    const QString gz = dir_.path() + "/packed.sym.gz";
    const QString symgz = dir_.path() + "/packed.symgz";
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
    QCOMPARE(Run(script::kSymSave, {"symsave", "-gzip", gz.toUtf8().constData()}), 1);
    QVERIFY(QFile::copy(gz, symgz));
    RunGui([&](QORBQtMainWindow* w) {
        Open(w, gz, QStringLiteral("*.sym.gz"));
        QCOMPARE(GetFileKind(), int(kFileKindSymGz));
        QCOMPARE(w->windowTitle(), QStringLiteral("Meridane:   %1 | Week 1").arg(dir_.path() + "/packed.sym"));
        // The chosen filter names the kind: a name typed without it gets its extension.
        Open(w, dir_.path() + "/packed", QStringLiteral("*.symgz"));
        QCOMPARE(GetFileKind(), int(kFileKindSymgz));
        QCOMPARE(GetModelPath(), symgz);
        QCOMPARE(w->windowTitle(), QStringLiteral("Meridane:   %1 | Week 1").arg(symgz));

        Open(w, gz, QStringLiteral("*.sym.gz"));
        QFile::remove(gz + ".old");
        QFile::rename(gz, gz + ".old");
        SetDocumentModified(true);
        w->slotSaveSym();
        const QByteArray data = ReadBytes(gz);
        QVERIFY(data.size() > 2);
        QCOMPARE(static_cast<unsigned char>(data[0]), 0x1f);
        QCOMPARE(static_cast<unsigned char>(data[1]), 0x8b);
        QCOMPARE(GetFileKind(), int(kFileKindModel));
        QVERIFY(!IsDocumentModified());
    });
}

void GuiWindowTest::failingSavesKeepTheFileAndTheChanges()
{
    RunGui([this](QORBQtMainWindow* w) {
        Open(w, example_);
        // A write that fails part-way (the file size limit of the process): the old file stays.
        const QString target = dir_.path() + "/kept.sym";
        const QByteArray old("# the previous file\n");
        Write(target, old);
        SetModelPath(target);
        SetDocumentModified(true);
        {
            FileSizeLimit limit(64);
            w->slotSaveSym();
        }
        QCOMPARE(ReadBytes(target), old);
        // The system's text, and the reason the write was refused.
        QVERIFY2(g_texts.contains(
                     QStringLiteral("Insufficient space to save model.\nCould not write \"%1\": File too large").arg(target)),
                 qPrintable(g_texts.join(QLatin1Char('|'))));
        QVERIFY(IsDocumentModified());
        QVERIFY(QDir(dir_.path()).entryList({"kept.sym*"}, QDir::Files).size() == 1);

        // A folder where no file can be created.
        g_texts.clear();
        const QString blocker = dir_.path() + "/afile";
        Write(blocker, "x");
        SetModelPath(blocker + "/m.sym");
        w->slotSaveSym();
        QCOMPARE(g_texts, QStringList{QStringLiteral("Could NOT save to \"%1\".  Not a directory.").arg(blocker + "/m.sym")});
        QVERIFY(IsDocumentModified());
        SetDocumentModified(false);
    });
}

void GuiWindowTest::failedSaveAsKeepsTheModelsName()
{
    const QString model = dir_.path() + "/named.sym";
    QVERIFY(QFile::copy(example_, model));
    RunGui([&](QORBQtMainWindow* w) {
        Open(w, model);
        // Save As whose write fails part-way, of a changed and of an unchanged model: the model keeps
        // its name, its title and its changes.
        for (const bool modified : {true, false}) {
            SetDocumentModified(modified);
            const QString target = dir_.path() + (modified ? "/unwritten1.sym" : "/unwritten2.sym");
            g_choice = FileDialogAnswer{target, QStringLiteral("*.sym")};
            g_texts.clear();
            {
                FileSizeLimit limit(64);
                w->slotSaveAsSym();
            }
            QVERIFY2(g_texts.contains(QStringLiteral("Insufficient space to save model.\nCould not write \"%1\": File too large")
                                          .arg(target)),
                     qPrintable(g_texts.join(QLatin1Char('|'))));
            QVERIFY(!QFile::exists(target));
            QCOMPARE(GetModelPath(), model);
            QCOMPARE(ModelQueryManager::instance()->mainRecord()->name(), model);
            QCOMPARE(w->windowTitle(), QStringLiteral("Meridane:   %1 | Week 1").arg(model));
            QCOMPARE(IsDocumentModified(), modified);
            // The file that was not written is no recent file.
            QCOMPARE(LocalSettings::instance()->recentFiles.value(0), model);
        }
        // Nor is one a script's save could not write while the window is up.
        const QByteArray unwritten = (dir_.path() + "/unwritten3.sym").toUtf8();
        {
            FileSizeLimit limit(64);
            Run(script::kSymSave, {"symsave", unwritten.constData()});
        }
        QVERIFY(!QFile::exists(QString::fromUtf8(unwritten)));
        QCOMPARE(LocalSettings::instance()->recentFiles.value(0), model);
        for (QAction* a : ButtonList::instance(false)->recentFileActions())
            QVERIFY(!a->data().toString().startsWith(dir_.path() + "/unwritten"));
    });
}

void GuiWindowTest::aNewWhileTheSaveDialogIsUp()
{
    // File > New on a changed untitled model, Yes to saving it; while the save's file dialog is up a
    // second New (No to saving) replaces the model. The first New's save then must not bring back the
    // model the second one freed.
    RunGui([&](QORBQtMainWindow* w) {
        Open(w, example_);
        g_button = QStringLiteral("No");
        w->slotClear();
        QVERIFY(IsUntitledFileName(GetModelPath()));
        SetDocumentModified(true);
        g_texts.clear();
        g_buttons = QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
        g_choice = FileDialogAnswer{dir_.path() + "/during-new.sym", QStringLiteral("*.sym")};
        g_duringFileDialog = [w] { w->slotClear(); };
        w->slotClear();
        QVERIFY2(g_texts.size() == 2, qPrintable(g_texts.join(QLatin1Char('|'))));
        QVERIFY(ModelRootAlive(CurrentModelRoot()));
        QCOMPARE(DisplayWidget()->graph(), CurrentModelRoot()->topGraph);
        QCOMPARE(ModelQueryManager::instance()->mainRecord()->root, CurrentModelRoot());
        DisplayWidget()->repaint();
        QVERIFY(IsUntitledFileName(GetModelPath()));
        QVERIFY(!IsDocumentModified());
    });
}

void GuiWindowTest::unsavedReportsStopTheExitAndTheLoad()
{
    // A changed report answered Yes whose save does not happen keeps its changes, and the exit, new
    // model or open waits (the model is not asked about); File > Save still writes the model.
    enum Command { Exit, New, OpenFile, Save };
    struct Case {
        const char* name;
        Command command;
        const char* report;    // under the test folder
        bool limitWrites;      // the report's write fails part-way
        QString failure;       // the box of the failed save; empty: the Save As dialog was cancelled
    };
    const QString blocker = dir_.path() + "/reportblocker";
    Write(blocker, "x");
    QDir().mkpath(dir_.path() + "/folder.smt");
    const QString partial = dir_.path() + "/partial.smt";
    Write(partial, "# the report before\n");
    const Case cases[] = {
        {"exit, no file can be made", Exit, "reportblocker/r.smt", false,
         QStringLiteral("Could NOT save to \"%1\"").arg(blocker + "/r.smt")},
        {"exit, the write fails", Exit, "partial.smt", true,
         QStringLiteral("Insufficient space to save model.\nCould not write \"%1\": File too large").arg(partial)},
        {"new model, Save As cancelled", New, "gone.smt", false, QString()},
        {"open, the file is a folder", OpenFile, "folder.smt", false,
         QStringLiteral("Could NOT save to \"%1\"").arg(dir_.path() + "/folder.smt")},
        {"model save", Save, "reportblocker/s.smt", false,
         QStringLiteral("Could NOT save to \"%1\"").arg(blocker + "/s.smt")},
    };
    for (const Case& c : cases) {
        RunGui([&](QORBQtMainWindow* w) {
            Open(w, example_);
            const QString saved = dir_.path() + "/reports-model.sym";
            SetModelPath(saved);
            ModelQueryManager* queries = ModelQueryManager::instance();
            queries->mainRecord()->setName(saved);
            const QString path = dir_.path() + "/" + c.report;
            ModelQuery* q = queries->createQuery(queries->rootGroup(), path, QStringLiteral("r"), true, false);
            QVERIFY(q);
            q->modified = true;
            // Also when a check fails: the window then closes without questions.
            const auto cleanup = qScopeGuard([&] {
                queries->removeQueryFromGroup(path, queries->rootGroup()->name());
                GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
                queries->mainRecord()->setName(example_);
                SetModelPath(example_);
                SetModelModified(false);
                g_buttons.clear();
                g_button.clear();
            });
            SetModelModified(true);
            Root* before = CurrentModelRoot();
            const QString modelQuestion = QStringLiteral("Do you want to save changes to \"%1\"?").arg(saved);
            g_texts.clear();
            g_requests.clear();
            g_buttons = QStringList{QStringLiteral("Yes")};
            g_button = QStringLiteral("Cancel"); // the model's question, if it came, keeps the window
            if (c.limitWrites) {
                // The boxes of the settings file that cannot be written come first; the model's save,
                // if it came, fails as well and keeps the window.
                g_buttons.clear();
                g_button = QStringLiteral("Yes");
            }
            g_choice = FileDialogAnswer{};
            {
                std::optional<FileSizeLimit> limit;
                if (c.limitWrites)
                    limit.emplace(64);
                switch (c.command) {
                case Exit:
                    w->slotExit();
                    break;
                case New:
                    w->slotClear();
                    break;
                case OpenFile:
                    g_choice = FileDialogAnswer{example_, QStringLiteral("*.sym")};
                    w->slotLoadSym();
                    break;
                case Save:
                    w->slotSaveSym();
                    break;
                }
            }
            const QString texts = g_texts.join(QLatin1Char('|'));
            QVERIFY2(g_texts.contains(QStringLiteral("Do you want to save changes to the report \"%1\"?")
                                          .arg(QFileInfo(path).completeBaseName())),
                     qPrintable(texts));
            if (c.failure.isEmpty())
                QVERIFY2(g_requests.size() == (c.command == OpenFile ? 2 : 1) && g_requests.last().save, c.name);
            else
                QVERIFY2(g_texts.contains(c.failure), qPrintable(texts));
            QVERIFY2(!g_texts.contains(modelQuestion), qPrintable(texts));
            q = queries->findQuery(path);
            QVERIFY2(q && q->modified, c.name);
            QCOMPARE(MainWindow(), w);
            if (c.command == Save) {
                QVERIFY2(ReadText(saved).contains(QStringLiteral("\"Blast Furnace\"")), c.name);
            } else {
                QVERIFY2(CurrentModelRoot() == before, c.name);
                QVERIFY2(IsModelModified(), c.name);
            }
            if (c.limitWrites)
                QCOMPARE(ReadText(path), QStringLiteral("# the report before\n"));
        });
    }
}

void GuiWindowTest::aLoadThatStoppedLeavesTheModelUntitled()
{
    // A model with a bad line in its middle, opened by File > Open and from the recent files: the part
    // read is kept to be looked at, untitled, and File > Save asks for a name instead of writing the
    // part over the file.
    QStringList lines = ReadText(example_).split(QLatin1Char('\n'));
    lines.insert(12, QStringLiteral("addnode <type> \"Process\" <name> \"Oops"));
    const QString damaged = dir_.path() + "/damaged.sym";
    Write(damaged, lines.join(QLatin1Char('\n')).toUtf8());
    const QByteArray original = ReadBytes(damaged);
    for (const bool recent : {false, true}) {
        RunGui([&](QORBQtMainWindow* w) {
            g_button = QStringLiteral("OK");
            Open(w, damaged);
            if (recent) {
                Open(w, example_);
                QAction* entry = nullptr;
                for (QAction* a : ButtonList::instance(false)->recentFileActions())
                    if (a->data().toString() == damaged)
                        entry = a;
                QVERIFY(entry);
                entry->trigger();
            }
            const QString load = recent ? g_texts.join(QLatin1Char('|')) : g_loadTexts.join(QLatin1Char('|'));
            QVERIFY2(load.contains(QStringLiteral("line 13 - error")), qPrintable(load));
            QVERIFY2(IsUntitledFileName(GetModelPath()), qPrintable(GetModelPath()));
            QCOMPARE(ModelQueryManager::instance()->mainRecord()->name(), GetModelPath());
            QVERIFY(w->windowTitle().contains(GetModelPath()));
            QVERIFY(CurrentModelRoot()->topGraph->firstNode);
            g_texts.clear();
            g_requests.clear();
            g_choice = FileDialogAnswer{};
            w->slotSaveSym();
            QCOMPARE(g_requests.size(), 1);
            QVERIFY(g_requests[0].save);
            QCOMPARE(ReadBytes(damaged), original);
            g_button.clear();
            SetDocumentModified(false);
        });
    }
}

void GuiWindowTest::exitPrompts()
{
    RunGui([this](QORBQtMainWindow* w) {
        Open(w, example_);
        SetDocumentModified(true);
        const QString question = QStringLiteral("Do you want to save changes to \"%1\"?").arg(example_);
        // Cancel: the window stays and nothing is saved.
        g_button = QStringLiteral("Cancel");
        w->slotExit();
        QCOMPARE(g_texts, QStringList{question});
        QCOMPARE(MainWindow(), w);
        QVERIFY(IsDocumentModified());
        // Without SETTINGSHOME nothing is published; the exit goes on to the prompts.
        {
            const QString log = LogText();
            const int published = log.lastIndexOf(QStringLiteral("ExitCB: calling publishUserSettingsOnExit returns false"));
            const int asked = log.lastIndexOf(QStringLiteral("ExitCB: calling checkToSaveFiles\n"));
            const int refused = log.lastIndexOf(QStringLiteral("ExitCB: calling checkToSaveFiles returns false"));
            QVERIFY(published >= 0 && published < asked && asked < refused);
            QVERIFY(!log.mid(published).contains(QStringLiteral("ExitCB: cleaning up")));
        }
        // With a plan folder the settings are published first; the changes still wait for the answer.
        {
            const QString home = dir_.path() + "/settingshome";
            QVERIFY(QDir().mkpath(home));
            qputenv("SETTINGSHOME", home.toUtf8());
            LSSetString(&CurrentModelRoot()->planId, "plan7");
            Node* depot = NodeNamed("Depot");
            depot->x = 4321;
            g_texts.clear();
            w->slotExit();
            qunsetenv("SETTINGSHOME");
            LSSetString(&CurrentModelRoot()->planId, "");
            QCOMPARE(g_texts, QStringList{question});
            QCOMPARE(MainWindow(), w);
            QVERIFY(IsDocumentModified());
            QCOMPARE(depot->x, 4321);
            QVERIFY(QFileInfo::exists(home + "/plan7/settings.imp.gz"));
        }
        // Yes with a save that fails: the program keeps running with the changes.
        g_texts.clear();
        const QString blocker = dir_.path() + "/notafolder";
        Write(blocker, "x");
        ModelQueryManager::instance()->mainRecord()->setName(blocker + "/m.sym");
        g_button = QStringLiteral("Yes");
        QCloseEvent event;
        QApplication::sendEvent(w, &event);
        QVERIFY(!event.isAccepted());
        QCOMPARE(g_texts.value(0), QStringLiteral("Do you want to save changes to \"%1\"?").arg(blocker + "/m.sym"));
        QVERIFY(g_texts.contains(QStringLiteral("Could NOT save to \"%1\".").arg(blocker + "/m.sym")));
        QVERIFY(IsDocumentModified());
        QCOMPARE(MainWindow(), w);
        ModelQueryManager::instance()->mainRecord()->setName(example_);
        SetDocumentModified(false);
    });
}

void GuiWindowTest::exitWithNoEndsTheProcess_data()
{
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("exitDrawing");
    // A changed model: the question is asked over the flow view (the mode switch shows the model).
    QTest::newRow("changed, answered No") << "exit-no" << QStringLiteral("Do you want to save changes to \"%1\"?").arg(example_)
                                          << "mode changes shown at the box: 1";
    // Nothing to save: no question, and the closing window does not draw the model again; the mode
    // is Flow all the same.
    QTest::newRow("unchanged") << "exit-unchanged" << QString() << "during the exit: 0 mode changes shown, 0 display paints, mode 1";
}

void GuiWindowTest::exitWithNoEndsTheProcess()
{
    QFETCH(QString, child);
    QFETCH(QString, box);
    QFETCH(QString, exitDrawing);
    QTemporaryDir childHome;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GUIWIN_CHILD", child);
    env.insert("HOME", childHome.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(childHome.path());
    process.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    if (box.isEmpty())
        QVERIFY2(!out.contains(QStringLiteral("box: ")), qPrintable(out));
    else
        QVERIFY2(out.contains(QStringLiteral("box: ") + box), qPrintable(out));
    QVERIFY2(out.contains(exitDrawing), qPrintable(out));
    QVERIFY2(!out.contains(QStringLiteral("still running")), qPrintable(out));
    const QString log = ReadText(childHome.path() + "/tav.log").trimmed();
    QVERIFY2(log.endsWith(QStringLiteral("ExitCB: -------- End --------")), qPrintable(log.right(300)));
}

void GuiWindowTest::largeLoadShowsProgress()
{
    // The example padded with comment lines beyond 400000 bytes.
    QByteArray text = ReadBytes(example_);
    const QByteArray pad(100, 'x');
    while (text.size() < 420000)
        text += "# " + pad + "\n";
    const QString big = dir_.path() + "/big.sym";
    Write(big, text);
    RunGui([&](QORBQtMainWindow* w) {
        QStringList seen;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (auto* p = w->findChild<QProgressDialog*>(QStringLiteral("model progress")))
                seen << p->windowTitle() + "|" + p->labelText();
        });
        probe.start(0);
        Open(w, big);
        probe.stop();
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.first(), QStringLiteral("Meridane|Loading..."));
        QVERIFY(!w->findChild<QProgressDialog*>(QStringLiteral("model progress")));
        // A small file shows none.
        seen.clear();
        probe.start(0);
        Open(w, example_);
        probe.stop();
        QVERIFY(seen.isEmpty());
    });
}

void GuiWindowTest::fitAndZoom()
{
    const QString two = dir_.path() + "/two.sym";
    Write(two, "addperiod <name> P1\n"
               "addnode <type> Supply <name> Left <x> 0 <y> 0\n"
               "addnode <type> Demand <name> Right <x> 1000 <y> 500\n");
    RunGui([&](QORBQtMainWindow* w) {
        Open(w, two);
        GDisplayWidget* d = DisplayWidget();
        w->slotScaleToFit();
        QVERIFY(d->scale() < 1.0);
        for (const char* name : {"Left", "Right"}) {
            Node* n = NodeNamed(name);
            const int px = GdWorldToPixelX(d->view(), n->x), py = GdWorldToPixelY(d->view(), n->y);
            QVERIFY2(px >= 0 && px < d->width() && py >= 0 && py < d->height(), name);
        }
        QCOMPARE(CurrentModelRoot()->scale, d->scale());
        QCOMPARE(CurrentModelRoot()->xCorner, d->originX());
        QVERIFY(g_texts.isEmpty());
        // One selected node: the first zoom shows it at scale 1, the second cannot magnify.
        GdSetFlags(&NodeNamed("Right")->base, ObjFlagSelected, 0);
        w->slotMagnify();
        QCOMPARE(d->scale(), 1.0);
        QVERIFY(g_texts.isEmpty());
        w->slotMagnify();
        QCOMPARE(g_texts, QStringList{QStringLiteral("Cannot magnify further. Highest magnification reached.")});
        // Nothing selected: the box stays empty and nothing changes, without a message.
        g_texts.clear();
        GdSetFlags(&NodeNamed("Right")->base, 0, ObjFlagSelected);
        const int x = d->originX();
        w->slotScaleSelectedArcsNodes();
        QCOMPARE(d->originX(), x);
        QVERIFY(g_texts.isEmpty());
        SetDocumentModified(false);
    });
}

void GuiWindowTest::propertiesDialog()
{
    RunGui([this](QORBQtMainWindow* w) {
        Open(w, example_);
        w->slotPropertiesUI();
        PropertiesDialog* p = ExistingPropertiesDialog();
        QVERIFY(p && p->isVisible());
        QCOMPARE(p->windowTitle(), QStringLiteral("Properties of example.sym"));
        QVERIFY(!IsDocumentModified());
        QTest::keyClicks(p->ledSupplyPlanName, QStringLiteral("S"));
        QVERIFY(IsDocumentModified());
        QCOMPARE(QByteArray(CurrentModelRoot()->supplyPlanName), QByteArray("S"));
        QVERIFY(p->ledDemandPlanName->isReadOnly());
        // The labels show their whole text.
        for (QLabel* label : {p->lblSupplyPlanName, p->lblDemandPlanName, p->lblDescription})
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), qPrintable(label->text()));
        // The description reaches the model only with a save (or when stored).
        p->tedDescription->setPlainText(QStringLiteral("plan notes"));
        QVERIFY(!CurrentModelRoot()->text || QByteArray(CurrentModelRoot()->text) != "plan notes");
        const QString saved = dir_.path() + "/described.sym";
        SetModelPath(saved);
        w->slotSaveSym();
        QVERIFY(ReadText(saved).contains(QStringLiteral("plan notes")));
        QVERIFY(ReadText(saved).contains(QStringLiteral("\"S\"")));
        p->close();
    });
    QVERIFY(!ExistingPropertiesDialog());
}

// The description is stored with the next save; a dialog closed over an edited one leaves the model
// marked, so an exit or an open asks before it drops the text.
void GuiWindowTest::anEditedDescriptionIsNotDroppedUnasked()
{
    RunGui([this](QORBQtMainWindow* w) {
        Open(w, example_);
        w->slotPropertiesUI();
        PropertiesDialog* p = ExistingPropertiesDialog();
        QVERIFY(p && p->isVisible());
        // Closed unchanged, by its button or by Escape: nothing to ask about.
        QTest::mouseClick(p->messageClosePB, Qt::LeftButton);
        QVERIFY(!p->isVisible());
        QVERIFY(!IsDocumentModified());
        w->slotPropertiesUI();
        QTest::keyClick(p, Qt::Key_Escape);
        QVERIFY(!p->isVisible());
        QVERIFY(!IsDocumentModified());
        // Typed into, then closed: the model is marked, and the open of another model asks.
        w->slotPropertiesUI();
        QTest::keyClicks(p->tedDescription, QStringLiteral("notes"));
        QTest::mouseClick(p->messageClosePB, Qt::LeftButton);
        QVERIFY(IsDocumentModified());
        g_button = QStringLiteral("Cancel");
        Open(w, example_);
        QCOMPARE(g_loadTexts, QStringList{QStringLiteral("Do you want to save changes to \"%1\"?").arg(example_)});
        // The same by Escape.
        SetDocumentModified(false);
        w->slotPropertiesUI();
        QTest::keyClicks(p->tedDescription, QStringLiteral(" more"));
        const QString edited = p->tedDescription->toPlainText();
        QVERIFY(edited.contains(QStringLiteral("notes")) && edited.contains(QStringLiteral(" more")));
        QTest::keyClick(p, Qt::Key_Escape);
        QVERIFY(IsDocumentModified());
        // Shown again, the dialog keeps the edited text, and the save writes it.
        w->slotPropertiesUI();
        QCOMPARE(p->tedDescription->toPlainText(), edited);
        QTest::mouseClick(p->messageClosePB, Qt::LeftButton);
        const QString saved = dir_.path() + "/reopened.sym";
        SetModelPath(saved);
        w->slotSaveSym();
        QVERIFY(ReadText(saved).contains(QLatin1Char('"') + edited + QLatin1Char('"')));
        SetDocumentModified(false);
    });
}

void GuiWindowTest::helpDocument()
{
    static QString opened;
    static bool result = true;
    SetHelpOpener([](const QString& path) {
        opened = path;
        return result;
    });
    RunGui([](QORBQtMainWindow* w) {
        w->slotHelpUI();
        QCOMPARE(opened, QString::fromLocal8Bit(qgetenv("QORBHOME")) + "/help/TAV.pdf");
        QVERIFY(g_texts.isEmpty());
        result = false;
        w->slotHelpUI();
        QCOMPARE(g_texts, QStringList{QStringLiteral("Adobe Acrobat Reader not installed.")});
    });
    SetHelpOpener(nullptr);
}

void GuiWindowTest::formatBlockAndLayoutModel()
{
    RunGui([](QORBQtMainWindow* w) {
        Open(w, QStringLiteral(TAV_TESTDATA_DIR "/symfile/views/blocks.sym"));
        Graph* top = CurrentModelRoot()->topGraph;
        Node* b1 = FindDeep(top, "B1");
        Node* s1 = FindDeep(top, "S1");
        Node* b2 = FindDeep(top, "B2");
        QVERIFY(b1 && s1 && b2 && b2->containingBlock == reinterpret_cast<Block*>(b1));
        // Both members of B1 on one spot: an arrangement puts them apart.
        s1->x = b2->x = 12345;
        s1->y = b2->y = 6789;
        g_texts.clear();

        // Nothing selected: the message, and nothing moves.
        SetDocumentModified(false);
        w->slotFormatBlock();
        QCOMPARE(g_texts, QStringList{QStringLiteral("No selected blocks. Please select some.")});
        QCOMPARE(s1->x, 12345);
        QCOMPARE(b2->y, 6789);
        QVERIFY(!IsDocumentModified());

        // B1 selected: its contents are arranged, no message; the new positions are the model's, so
        // an exit asks before it drops them.
        g_texts.clear();
        GdSetFlags(&b1->base, ObjFlagSelected, 0);
        w->slotFormatBlock();
        QVERIFY(g_texts.isEmpty());
        QVERIFY(QPoint(s1->x, s1->y) != QPoint(b2->x, b2->y));
        QVERIFY(QPoint(s1->x, s1->y) != QPoint(12345, 6789));
        QVERIFY(IsDocumentModified());
        // Arranged again: nothing moves, nothing is marked.
        SetDocumentModified(false);
        w->slotFormatBlock();
        QVERIFY(!IsDocumentModified());

        // "Layout Model" lays the model out in Flow mode only.
        auto positions = [top] {
            QList<QPoint> list;
            for (Node* n = top->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
                list.append(QPoint(n->x, n->y));
            return list;
        };
        for (Node* n = top->firstNode; n; n = reinterpret_cast<Node*>(n->base.base.next))
            n->x = n->y = 0;
        const QList<QPoint> stacked = positions();
        SetDocumentModified(false);
        GraphModeManager::instance()->setGraphMode(kGraphModeMap);
        w->slotLayoutGraph();
        QCOMPARE(positions(), stacked);
        QVERIFY(!IsDocumentModified());
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        // The view looks at empty space far from where the drawing goes ("Layout Model deleted my
        // network"): after the layout it is fitted, so nodes are on screen again.
        GDisplayWidget* display = DisplayWidget();
        QVERIFY(display);
        int32_t far = 0;
        display->setOriginX(far);
        display->setOriginY(far);
        w->slotLayoutGraph();
        QVERIFY(positions() != stacked);
        QVERIFY(IsDocumentModified());
        QVERIFY(GdAnyNodeOnScreen(display->view()));
        QVERIFY(display->originX() != far);
        // A view that already shows nodes stays where it is.
        const int32_t keptX = display->originX(), keptY = display->originY();
        const double keptScale = display->scale();
        // Laid out again: the same drawing, so the model is not marked.
        SetDocumentModified(false);
        w->slotLayoutGraph();
        QVERIFY(!IsDocumentModified());
        QCOMPARE(display->originX(), keptX);
        QCOMPARE(display->originY(), keptY);
        QCOMPARE(display->scale(), keptScale);
    });
}

void GuiWindowTest::fileNamesAreCleaned()
{
    RunGui([this](QORBQtMainWindow* w) {
        Open(w, example_);
        // Save As through the dialog: the unsafe characters leave the name, and the cleaned name is
        // the model's; an existing file is asked about and kept on No.
        g_choice = FileDialogAnswer{dir_.path() + "/my,pl%an", QStringLiteral("*.sym")};
        w->slotSaveAsSym();
        const QString clean = dir_.path() + "/myplan.sym";
        QVERIFY(QFile::exists(clean));
        QCOMPARE(GetModelFileName(), clean);
        QVERIFY(g_requests.last().save);
        QCOMPARE(g_requests.last().filters, QStringLiteral("*.sym;;*.sym.gz;;"));
        const QByteArray before = ReadBytes(clean);
        Write(clean, "# mine\n");
        g_button = QStringLiteral("No");
        int dialogs = g_requests.size();
        // No reopens the dialog, which the user then cancels.
        static int round = 0;
        round = 0;
        SetFileDialogRunner([](QWidget*, const FileDialogRequest& request) {
            g_requests << request;
            return ++round == 1 ? g_choice : FileDialogAnswer{};
        });
        g_choice = FileDialogAnswer{clean, QStringLiteral("*.sym")};
        w->slotSaveAsSym();
        SetFileDialogRunner(Choose);
        QCOMPARE(g_requests.size(), dialogs + 2);
        QVERIFY(g_texts.last().startsWith(QStringLiteral("The file \"myplan.sym\" already exists.")));
        QCOMPARE(ReadBytes(clean), QByteArray("# mine\n"));
        QVERIFY(!before.isEmpty());
    });
}

void GuiWindowTest::typedNamesKeepTheirExtension_data()
{
    QTest::addColumn<QString>("file");   // written by the test from the example model, "" for none
    QTest::addColumn<QString>("typed");  // the name typed into the open dialog
    QTest::addColumn<QString>("filter"); // the filter the dialog shows
    QTest::addColumn<QString>("opened"); // the model path after the open, "" when it fails
    QTest::addColumn<int>("kind");
    QTest::newRow("sym.gz under *.sym") << "big.sym.gz" << "big.sym.gz" << "*.sym" << "big.sym.gz" << int(kFileKindSymGz);
    QTest::newRow("SYM.GZ in capitals") << "BIG.SYM.GZ" << "BIG.SYM.GZ" << "*.sym" << "BIG.SYM.GZ" << int(kFileKindSymGz);
    QTest::newRow("symgz under *.sym") << "old.symgz" << "old.symgz" << "*.sym" << "old.symgz" << int(kFileKindSymgz);
    QTest::newRow("imp under *.sym") << "more.imp" << "more.imp" << "*.sym" << "more.imp" << int(kFileKindModel);
    QTest::newRow("sym under *.sym.gz") << "plain.sym" << "plain.sym" << "*.sym.gz" << "plain.sym" << int(kFileKindModel);
    QTest::newRow("no extension gets the filter's") << "bare.sym" << "bare" << "*.sym" << "bare.sym" << int(kFileKindModel);
    QTest::newRow("missing sym.gz") << "" << "missing.sym.gz" << "*.sym" << "" << int(kFileKindSymGz);
}

void GuiWindowTest::typedNamesKeepTheirExtension()
{
    QFETCH(QString, file);
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, opened);
    QFETCH(int, kind);
    const QString folder = dir_.path() + "/typed";
    QVERIFY(QDir().mkpath(folder));
    if (!file.isEmpty()) {
        const QByteArray path = (folder + "/" + file).toUtf8();
        QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
        if (file.endsWith(QLatin1String("gz"), Qt::CaseInsensitive)) {
            // The save names its file ".sym.gz"; the old kind's name is given afterwards.
            const QString written = folder + "/written.sym.gz";
            QCOMPARE(Run(script::kSymSave, {"symsave", "-gzip", written.toUtf8().constData()}), 1);
            QFile::remove(QString::fromUtf8(path));
            QVERIFY(QFile::rename(written, QString::fromUtf8(path)));
        } else
            QVERIFY(QFile::copy(example_, folder + "/" + file));
    }
    RunGui([&](QORBQtMainWindow* w) {
        Open(w, QStringLiteral(TAV_TESTDATA_DIR "/symfile/views/blocks.sym"));
        const QString before = GetModelPath();
        Open(w, folder + "/" + typed, filter);
        if (opened.isEmpty()) {
            // The system's reason, not a number.
            QCOMPARE(g_loadTexts, QStringList{QStringLiteral("Could not open file \"%1\".  No such file or directory.")
                                                  .arg(folder + "/" + typed)});
            QCOMPARE(GetModelPath(), before);
            return;
        }
        QVERIFY2(g_loadTexts.isEmpty(), qPrintable(g_loadTexts.join(QLatin1Char('\n'))));
        QCOMPARE(GetModelPath(), folder + "/" + opened);
        QCOMPARE(GetFileKind(), kind);
        QVERIFY(NodeNamed("Blast Furnace"));
        SetFileKind(kFileKindModel);
    });
}

void GuiWindowTest::saveAsStartsOnTheModelAndKeepsTypedNames()
{
    const QString folder = dir_.path() + "/saveas";
    QVERIFY(QDir().mkpath(folder));
    const QString model = folder + "/plan.sym";
    QVERIFY(QFile::copy(example_, model));
    RunGui([&](QORBQtMainWindow* w) {
        Open(w, model);
        QAction* saveAs = ButtonList::findActionByText(w->fileMenu, QStringLiteral("Save As..."));
        QVERIFY(saveAs && saveAs->isEnabled());
        // The dialog starts on the model's own file; a name typed with ".sym.gz" is written as typed.
        g_requests.clear();
        const QString packed = folder + "/copy.sym.gz";
        g_choice = FileDialogAnswer{packed, QStringLiteral("*.sym")};
        saveAs->trigger();
        QCOMPARE(g_requests.size(), 1);
        QVERIFY(g_requests[0].save);
        QCOMPARE(g_requests[0].directory, model);
        const QByteArray data = ReadBytes(packed);
        QVERIFY(data.size() > 2 && static_cast<unsigned char>(data[0]) == 0x1f &&
                static_cast<unsigned char>(data[1]) == 0x8b);
        QVERIFY(!QFile::exists(packed + ".sym"));
        QCOMPARE(GetModelPath(), packed);
        QCOMPARE(g_texts, QStringList());

        // The next Save As starts on the new path.
        g_requests.clear();
        g_choice = FileDialogAnswer{};
        saveAs->trigger();
        QCOMPARE(g_requests.value(0).directory, packed);

        // A folder that is not there: the system says why.
        g_choice = FileDialogAnswer{folder + "/nowhere/x.sym", QStringLiteral("*.sym")};
        saveAs->trigger();
        QCOMPARE(g_texts, QStringList{QStringLiteral("Could not open file \"%1\".  No such file or directory.")
                                          .arg(folder + "/nowhere/x.sym")});
        g_texts.clear();

        // An untitled model: its untitled name in the folder last visited.
        g_button = QStringLiteral("No");
        w->slotClear();
        g_texts.clear();
        g_requests.clear();
        g_choice = FileDialogAnswer{};
        saveAs->trigger();
        const QFileInfo start(g_requests.value(0).directory);
        QVERIFY2(start.isAbsolute(), qPrintable(start.filePath()));
        QVERIFY(IsUntitledFileName(start.fileName()));
        QVERIFY(start.fileName().endsWith(QLatin1String(".sym")));
        QString lastFolder;
        QCOMPARE(start.path(), GetLastVisitedPath(lastFolder));
        g_button.clear();
    });
}

void GuiWindowTest::modelsWithoutCurrenciesLoad()
{
    // A model naming a base currency it does not define, and the shipped map example.
    const QString euro = dir_.path() + "/euro.sym";
    Write(euro, "addroot <baseCurrency> \"EUR\"\n"
                "addperiod <name> \"Week 1\"\naddperiod <name> \"Week 2\"\n"
                "addnode <type> \"Supply\" <name> \"S1\" <max> 5 <cost> 2\n"
                "addnode <type> \"Demand\" <name> \"D1\" <period> \"Week 2\" <min> 3\n");
    RunGui([&](QORBQtMainWindow* w) {
        auto codes = [] {
            QStringList list;
            for (Currency* c = CurrentModelRoot()->currencyFirst; c; c = reinterpret_cast<Currency*>(c->base.next))
                list << QString::fromUtf8(c->code);
            return list;
        };
        Open(w, euro);
        QCOMPARE(g_loadTexts, QStringList());
        QCOMPARE(codes(), QStringList({"Default", "EUR"}));
        QCOMPARE(QByteArray(NodeNamed("S1")->currency), QByteArray("EUR"));
        Open(w, QStringLiteral(TAV_TESTDATA_DIR "/example-map.sym"));
        QCOMPARE(g_loadTexts, QStringList());
        QCOMPARE(codes(), QStringList({"USD"}));
    });
}

// The children of exitWithNoEndsTheProcess: File > Exit on a modified model answered No, or on an
// unchanged one. They count, from the exit on, the graph-mode changes the window is told of and the
// display's paints, and print them as the process ends.
struct ExitDrawing : GraphModeObserver, QObject {
    int modes = 0, paints = 0;
    void ChangeGraphMode(int) override { ++modes; }
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};
static ExitDrawing g_exitDrawing;


void GuiWindowTest::aDeclinedOpenKeepsTheShownModel()
{
    // File > Open of a compressed model on a changed one, the question answered Cancel, or Yes with a
    // save that fails: the shown model stays with its changes, its kind and its title.
    const QString model = dir_.path() + "/shown.sym";
    QVERIFY(QFile::copy(example_, model));
    const QString blocker = dir_.path() + "/openblocker";
    Write(blocker, "x");
    struct Case {
        const char* name;
        const char* answer;
        QString chosen;
        const char* filter;
    };
    const Case cases[] = {
        {"Cancel, sym.gz", "Cancel", dir_.path() + "/other.sym.gz", "*.sym.gz"},
        {"Cancel, symgz typed", "Cancel", dir_.path() + "/other.symgz", "*.sym"},
        {"Yes, the save fails", "Yes", dir_.path() + "/other", "*.sym.gz"},
    };
    for (const Case& c : cases) {
        RunGui([&](QORBQtMainWindow* w) {
            Open(w, model);
            const QString title = w->windowTitle();
            Root* before = CurrentModelRoot();
            ModelQueryManager::instance()->mainRecord()->setName(QString::fromLatin1(c.answer) == "Yes" ? blocker + "/m.sym"
                                                                                                    : model);
            SetDocumentModified(true);
            g_button = QString::fromLatin1(c.answer);
            Open(w, c.chosen, QString::fromLatin1(c.filter));
            QVERIFY2(!g_loadTexts.isEmpty() && g_loadTexts.first().startsWith(QStringLiteral("Do you want to save changes")),
                     qPrintable(g_loadTexts.join(QLatin1Char('|'))));
            QCOMPARE(CurrentModelRoot(), before);
            QVERIFY2(IsDocumentModified(), c.name);
            QCOMPARE(GetModelPath(), model);
            QVERIFY2(GetFileKind() == kFileKindModel, c.name);
            // The title made again, as a period change makes it, still names the model's file.
            UpdateWindowTitle();
            QCOMPARE(w->windowTitle(), title);
            ModelQueryManager::instance()->mainRecord()->setName(model);
            SetDocumentModified(false);
            g_button.clear();
        });
    }
}

void GuiWindowTest::aFailedSaveAtTheQuestionKeepsTheUntitledName()
{
    // An untitled changed model, Yes to the exit's or the new model's question, a file chosen whose
    // write fails: the model is still untitled, and the next question names it so (not the file that
    // holds none of it, which a Yes would then write without a dialog).
    enum Command { Exit, New };
    for (const Command command : {Exit, New}) {
        RunGui([&](QORBQtMainWindow* w) {
            Open(w, example_);
            g_button = QStringLiteral("No");
            w->slotClear();
            const QString untitled = GetModelPath();
            QVERIFY(IsUntitledFileName(untitled));
            const QString title = w->windowTitle();
            Root* before = CurrentModelRoot();
            SetDocumentModified(true);
            SetModelModified(true);
            const QString chosen = dir_.path() + (command == Exit ? "/unwritten-exit.sym" : "/unwritten-new.sym");
            g_choice = FileDialogAnswer{chosen, QStringLiteral("*.sym")};
            g_button = QStringLiteral("Yes");
            g_texts.clear();
            {
                FileSizeLimit limit(64);
                if (command == Exit)
                    w->slotExit();
                else
                    w->slotClear();
            }
            QVERIFY2(g_texts.contains(QStringLiteral("Do you want to save changes to \"%1\"?").arg(untitled)),
                     qPrintable(g_texts.join(QLatin1Char('|'))));
            QVERIFY2(!g_texts.filter(QStringLiteral("Insufficient space to save model.")).isEmpty(),
                     qPrintable(g_texts.join(QLatin1Char('|'))));
            QVERIFY(!QFile::exists(chosen));
            QCOMPARE(MainWindow(), w);
            QCOMPARE(CurrentModelRoot(), before);
            QVERIFY(IsDocumentModified());
            QCOMPARE(ModelQueryManager::instance()->mainRecord()->name(), untitled);
            QCOMPARE(GetModelPath(), untitled);
            QCOMPARE(w->windowTitle(), title);
            // Asked again: the untitled name, and a Yes goes through the dialog.
            g_texts.clear();
            g_requests.clear();
            g_choice = FileDialogAnswer{};
            g_buttons = QStringList{QStringLiteral("Yes")};
            g_button = QStringLiteral("Cancel");
            if (command == Exit)
                w->slotExit();
            else
                w->slotClear();
            QCOMPARE(g_texts.value(0), QStringLiteral("Do you want to save changes to \"%1\"?").arg(untitled));
            QCOMPARE(g_requests.size(), 1);
            QVERIFY(g_requests[0].save);
            QCOMPARE(MainWindow(), w);
            g_buttons.clear();
            g_button.clear();
            SetDocumentModified(false);
        });
    }
}

void GuiWindowTest::theCrashSaveInReportModeWritesTheModel()
{
    // A report open in Report mode makes its pattern the current root; the crash save writes the
    // model (with its unsaved change), not the pattern.
    const QString smt = dir_.path() + "/crash-pair.smt";
    QVERIFY(QFile::copy(QStringLiteral(TAV_TESTDATA_DIR "/reports/pair.smt"), smt));
    RunGui([&](QORBQtMainWindow* w) {
        Open(w, example_);
        NodeNamed("Depot")->x = 4321;
        SetDocumentModified(true);
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        g_choice = FileDialogAnswer{smt, QStringLiteral("*.smt")};
        QString chosen;
        w->slotLoadSmt(chosen);
        auto patternShown = [] {
            Node* first = CurrentModelRoot()->topGraph->firstNode;
            return first && first->name && QByteArray(first->name) == "A";
        };
        QVERIFY(patternShown());
        const QString saved = dir_.path() + "/crash-report-mode.sym";
        StandardSaveFileManager manager;
        QVERIFY(manager.openFile(saved.toUtf8().constData()));
        QVERIFY(SymCrashSaveWriter(manager));
        QVERIFY(manager.commit());
        const QString text = ReadText(saved);
        QVERIFY(text.contains(QStringLiteral("<name> \"Blast Furnace\"")));
        QVERIFY(text.contains(QStringLiteral("<name> \"Depot\"")));
        QVERIFY(text.contains(QStringLiteral("<x> 4321")));
        QVERIFY(!text.contains(QStringLiteral("<name> \"A\"")));
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        SetDocumentModified(false);
    });
}

void GuiWindowTest::aModelSavedInReportModeKeepsTheReportShown()
{
    // File > Save in Report mode writes the model; the report file opened there stays the one the
    // title names (and the one a report command takes), also after a Save As of the model.
    const QString smt = dir_.path() + "/shown-pair.smt";
    QVERIFY(QFile::copy(QStringLiteral(TAV_TESTDATA_DIR "/reports/pair.smt"), smt));
    const QString model = dir_.path() + "/shown-model.sym";
    QVERIFY(QFile::copy(example_, model));
    RunGui([&](QORBQtMainWindow* w) {
        Open(w, model);
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        g_choice = FileDialogAnswer{smt, QStringLiteral("*.smt")};
        QString chosen;
        w->slotLoadSmt(chosen);
        const QString title = QStringLiteral("Meridane: Report %1 (Model: %2)");
        QCOMPARE(w->windowTitle(), title.arg(smt, model));
        SetDocumentModified(true);
        w->slotSaveSym();
        QVERIFY(!IsDocumentModified());
        QVERIFY(ReadText(model).contains(QStringLiteral("\"Blast Furnace\"")));
        QCOMPARE(GraphModeManager::instance()->mode, int(kGraphModeReport));
        QCOMPARE(GetActiveModelFileName(), smt);
        QCOMPARE(w->windowTitle(), title.arg(smt, model));
        const QString copy = dir_.path() + "/shown-copy.sym";
        g_choice = FileDialogAnswer{copy, QStringLiteral("*.sym")};
        w->slotSaveAsSym();
        QVERIFY(QFile::exists(copy));
        QCOMPARE(GetActiveModelFileName(), smt);
        QCOMPARE(w->windowTitle(), title.arg(smt, copy));
        QCOMPARE(g_texts, QStringList());
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        QCOMPARE(w->windowTitle(), QStringLiteral("Meridane:   %1 | Week 1").arg(copy));
    });
}

void GuiWindowTest::aModelAScriptLoadsIsTheOneTheQuestionsSave()
{
    // A script's "symloadfile" while the window is up (a menu button's, the start-up script's): the
    // save question names the model it loaded, and Yes writes that model's file, never the file of
    // the model shown before.
    const QString first = dir_.path() + "/shown-first.sym";
    const QString second = dir_.path() + "/script-second.sym";
    QVERIFY(QFile::copy(example_, first));
    QVERIFY(QFile::copy(QStringLiteral(TAV_TESTDATA_DIR "/symfile/views/blocks.sym"), second));
    RunGui([&](QORBQtMainWindow* w) {
        Open(w, first);
        const QByteArray kept = ReadBytes(first);
        QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", second.toUtf8().constData()}), 1);
        QCOMPARE(ModelQueryManager::instance()->mainRecord()->name(), second);
        // A script's save under another name: that file is the model's from now on.
        const QString third = dir_.path() + "/script-third.sym";
        QCOMPARE(Run(script::kSymSave, {"symsave", third.toUtf8().constData()}), 1);
        QCOMPARE(ModelQueryManager::instance()->mainRecord()->name(), third);
        QCOMPARE(w->windowTitle(), QStringLiteral("Meridane:   %1 | P1").arg(third));
        QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", second.toUtf8().constData()}), 1);
        QCOMPARE(ModelQueryManager::instance()->mainRecord()->name(), second);
        CurrentModelRoot()->topGraph->firstNode->x = 4321;
        SetDocumentModified(true);
        SetModelModified(true);
        g_texts.clear();
        g_buttons = QStringList{QStringLiteral("Yes")};
        w->slotClear();
        QCOMPARE(g_texts.value(0), QStringLiteral("Do you want to save changes to \"%1\"?").arg(second));
        QCOMPARE(ReadBytes(first), kept);
        QVERIFY(ReadText(second).contains(QStringLiteral("<x> 4321")));
        QVERIFY(IsUntitledFileName(GetModelPath()));
        g_buttons.clear();
    });
}

static void PrintExitDrawing()
{
    std::printf("during the exit: %d mode changes shown, %d display paints, mode %d\n", g_exitDrawing.modes, g_exitDrawing.paints,
                GraphModeManager::instance()->mode);
    std::fflush(stdout);
}

static void AnswerAndCount(QDialog* dialog)
{
    std::printf("mode changes shown at the box: %d\n", g_exitDrawing.modes);
    Answer(dialog);
}

static int RunExitChild(bool modified)
{
    QApplication app(*new int(1), new char*[2]{const_cast<char*>("tav_ui"), nullptr});
    qputenv("TAV_NO_PANIC_SAVE", "1");
    char a0[] = "tav_ui", a1[] = "-log", a2[] = "tav.log";
    char* argv[] = {a0, a1, a2, nullptr};
    int argc = 3;
    ParseCommandLineOptions(&argc, argv);
    RegisterGuiShell();
    if (Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}) != 1)
        return 3;
    Run(script::kReturnFromUi, {"returnfromui", "n"});
    Run(script::kCopyright, {"copyright", "n"});
    SetDialogRunner(AnswerAndCount);
    g_button = QStringLiteral("No");
    QTimer::singleShot(0, [modified] {
        SetDocumentModified(modified);
        QORBQtMainWindow* w = MainWindow();
        if (!w || !DisplayWidget())
            return;
        QTest::qWait(500); // the start's own paints first
        GraphModeManager::instance()->addObserver(&g_exitDrawing);
        DisplayWidget()->installEventFilter(&g_exitDrawing);
        std::atexit(PrintExitDrawing);
        w->exitAction->trigger();
    });
    char name[] = "tav_ui";
    char* args[] = {name, nullptr};
    StartGUI(1, args);
    std::printf("still running\n");
    return 4;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariable("GUIWIN_CHILD") == QLatin1String("exit-no"))
        return RunExitChild(true);
    if (qEnvironmentVariable("GUIWIN_CHILD") == QLatin1String("exit-unchanged"))
        return RunExitChild(false);
    QApplication app(argc, argv);
    GuiWindowTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "gui_window_test.moc"
