// The modified mark with every window library of the program in place: an entry whose window (a
// grid, a data editor, a query window, a chart, a scenario, event, alert or KPI window, a solver
// dialog, the set or view dialog) is edited in one field or cell and confirmed, or whose file dialog
// is answered with a file (File > Import), and that changes what the model's file holds marks the
// model modified, so a close asks before the change is dropped.
#include "analysisui/analysisui.h"
#include "dataeditor/dataeditor.h"
#include "editors/editors.h"
#include "gui_marks_support.h"
#include "match/querymanager.h"
#include "shell/gui/treepanel.h"
#include "shell/gui/tests/qtest_group.h"
#include "solverui/solverui.h"
#include "symfile/filemanager.h"
#include "symfile/symsave.h"
#include "kernel/subgraph.h"
#include "tree/modelobjecttree.h"
#include "tree/motlistviewitem.h"
#include "views/views.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractItemView>

#include <memory>

namespace {

using guitest::Run;
using guitest::RunGui;

// The first editable cell of the window's tables changed as a user changes it: its editor opened,
// a number stepped up or a text lengthened, a choice moved on, and Return pressed; false when it has
// none.
bool ChangeOneCell(QWidget* window)
{
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        QAbstractItemModel* model = view->model();
        if (!model || !view->isVisible() || !view->isEnabled() || view->editTriggers() == QAbstractItemView::NoEditTriggers)
            continue;
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                if (!(model->flags(index) & Qt::ItemIsEditable))
                    continue;
                const QList<QWidget*> before = view->viewport()->findChildren<QWidget*>();
                view->setCurrentIndex(index);
                view->edit(index);
                QWidget* editor = nullptr;
                for (QWidget* child : view->viewport()->findChildren<QWidget*>())
                    if (!editor && child->isVisible() && !before.contains(child))
                        editor = child;
                if (!editor)
                    continue;
                QWidget* typed = editor;
                if (auto* line = qobject_cast<QLineEdit*>(editor)) {
                    bool number = false;
                    const double n = line->text().toDouble(&number);
                    line->setText(number ? QString::number(n + 1) : line->text() + QStringLiteral("1"));
                } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor)) {
                    spin->stepUp();
                } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
                    if (combo->count() > 1)
                        combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
                } else if (auto* check = qobject_cast<QAbstractButton*>(editor)) {
                    check->toggle();
                } else if (QLineEdit* inner = editor->findChild<QLineEdit*>()) {
                    inner->setText(inner->text() + QStringLiteral("1"));
                    typed = inner;
                }
                QTest::keyClick(typed, Qt::Key_Return);
                QCoreApplication::processEvents();
                return true;
            }
    }
    return false;
}

// The windows an entry opened (not the dialogs it ran: those were answered), each edited in one field
// or cell and confirmed with its OK, else its Apply.
void EditWindowsOpenedSince(const QList<QWidget*>& before)
{
    // Confirming one may close or delete another.
    QList<QPointer<QWidget>> opened;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !before.contains(top) && !qobject_cast<QMenu*>(top) && top != MainWindow())
            opened << top;
    for (const QPointer<QWidget>& top : opened) {
        if (!top || !top->isVisible())
            continue;
        if (!ChangeOneCell(top))
            guitest::ChangeOneField(top);
        QAbstractButton* confirm = guitest::ButtonOf(top, QDialogButtonBox::Ok, QStringLiteral("OK"));
        if (!confirm || !confirm->isEnabled())
            confirm = guitest::ButtonOf(top, QDialogButtonBox::Apply, QStringLiteral("Apply"));
        if (confirm && confirm->isEnabled())
            confirm->click();
    }
    QCoreApplication::processEvents();
}

// A file dialog answered with a file of the kind it asks for (an import file, a model, an image);
// cancelled when none is at hand or it asks where to save.
QMap<QString, QString> g_files;
FileDialogAnswer ChooseByKind(QWidget*, const FileDialogRequest& request)
{
    guitest::g_requests << request;
    if (request.save)
        return {};
    for (auto it = g_files.cbegin(); it != g_files.cend(); ++it)
        if (request.filters.contains(it.key()))
            return FileDialogAnswer{it.value(), QString()};
    return {};
}

// The reports model with the report "sup" listed in a group "Weekly" and open in Report mode, as a
// user leaves it when opening the report from the model tree; false when it did not open.
QByteArray g_reportModel;
QString g_reportFile;
ModelQuery* g_report = nullptr;
bool OpenReportFixture(QORBQtMainWindow*, int)
{
    g_report = nullptr;
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    if (Run(script::kSymLoadFile, {"symloadfile", g_reportModel.constData()}) != 1)
        return false;
    ModelQueryManager* queries = ModelQueryManager::instance();
    const QString report = QDir::toNativeSeparators(g_reportFile);
    if (!queries->findGroup("Weekly"))
        queries->addGroup("Reports", "Weekly", "", false);
    g_report = queries->findQueryInGroup(report, "Weekly");
    if (!g_report)
        g_report = queries->addQueryToGroup("Weekly", report, "sup", true, false);
    if (!g_report || !ModelTreePanelHooks().openReport)
        return false;
    GraphModeManager::instance()->setGraphMode(kGraphModeReport);
    ModelTreePanelHooks().openReport(g_report);
    return g_report->root && CurrentModelRoot() == g_report->root;
}

// The root written as the save writes it (a report's pattern to a report file), the current root
// left as it was.
QByteArray SavedRoot(Root* root, const QString& path)
{
    Root* current = CurrentModelRoot();
    StandardSaveFileManager manager;
    const bool saved = root && manager.openFile(path.toUtf8().constData()) &&
                       SymSaveModel(root, &manager, path.toUtf8().constData()) == 1 && manager.commit();
    SetCurrentModelRoot(current);
    return saved ? guitest::ComparableSave(path) : QByteArray("(not saved)");
}

// The model's file and the report's as saved to path (and beside it); nothing once the entry put
// another model in place.
QByteArray SavedModelAndReport(const QString& path)
{
    ModelQueryManager* queries = ModelQueryManager::instance();
    if (!queries->mainRoot())
        return {};
    // A report's save writes the model's records in another order (its blocks opened and closed
    // again): the same records, so compared whatever their order.
    QList<QByteArray> model = SavedRoot(queries->mainRoot(), path).split('\n');
    std::sort(model.begin(), model.end());
    // The report as it stands while listed and read (a removal or a close has nothing more to save).
    ModelQuery* report = queries->findQueryInGroup(QDir::toNativeSeparators(g_reportFile), "Weekly");
    const QByteArray pattern = report && report == g_report && report->root
                                   ? SavedRoot(report->root, path + ".smt")
                                   : QByteArray("(the report is not open)");
    return model.join('\n') + "\n---- the report\n" + pattern;
}

// The model tree's item of the open report ("report") or of its group ("group"), or null.
MOTListViewItem* FixtureItem(const QString& which)
{
    ModelObjectTree* tree = ModelObjectTree::instance();
    QTreeWidgetItem* reports = tree ? tree->reportsItem() : nullptr;
    for (int i = 0; reports && i < reports->childCount(); ++i) {
        QTreeWidgetItem* group = reports->child(i);
        if (group->text(0) != QLatin1String("Weekly"))
            continue;
        if (which == QLatin1String("group"))
            return static_cast<MOTListViewItem*>(group);
        for (int j = 0; j < group->childCount(); ++j)
            if (group->child(j)->text(0) == QLatin1String("sup"))
                return static_cast<MOTListViewItem*>(group->child(j));
    }
    return nullptr;
}

// The entries of the item's context menu (submenus' entries by "item>submenu>entry"), each reached
// as a user reaches it: the item selected, its menu made, the entry enabled.
QList<guitest::MarkEntry> TreeMenuEntries(const QString& which)
{
    QStringList paths;
    ModelObjectTree* tree = ModelObjectTree::instance();
    MOTListViewItem* item = FixtureItem(which);
    if (!tree || !item)
        return {};
    std::function<void(QMenu*, const QStringList&)> walk = [&](QMenu* menu, const QStringList& at) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu())
                walk(a->menu(), at + QStringList{a->text()});
            else
                paths << (at + QStringList{a->text()}).join(QLatin1Char('>'));
        }
    };
    tree->clearSelection();
    tree->setCurrentItem(item);
    item->setSelected(true);
    if (QMenu* menu = tree->menuForItem(item))
        walk(menu, {});
    QList<guitest::MarkEntry> entries;
    for (const QString& path : paths) {
        auto action = std::make_shared<QPointer<QAction>>();
        entries << guitest::MarkEntry{
            QStringLiteral("tree %1|").arg(which) + path,
            [which, path, action] {
                ModelObjectTree* t = ModelObjectTree::instance();
                MOTListViewItem* at = FixtureItem(which);
                if (!t || !at)
                    return false;
                t->clearSelection();
                t->setCurrentItem(at);
                at->setSelected(true);
                QMenu* menu = t->menuForItem(at);
                QStringList parts = path.split(QLatin1Char('>'));
                QAction* found = nullptr;
                while (menu && !parts.isEmpty()) {
                    found = nullptr;
                    for (QAction* a : menu->actions())
                        if (!found && a->text() == parts.first())
                            found = a;
                    if (!found || !found->isEnabled() || !found->isVisible())
                        return false;
                    parts.removeFirst();
                    menu = found->menu();
                    if (menu)
                        emit menu->aboutToShow();
                }
                *action = found;
                return found != nullptr && parts.isEmpty() && !found->menu();
            },
            [action] {
                if (*action)
                    (*action)->trigger();
            }};
    }
    return entries;
}

} // namespace

class GuiMarksTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowsThatChangeTheFileMarkTheModel_data();
    void windowsThatChangeTheFileMarkTheModel();
    void importedFilesMarkTheModel_data();
    void importedFilesMarkTheModel();
    void reportModeEntriesMarkTheModelOrTheReport();
    void generationsLeaveTheMarkAsItWas_data();
    void generationsLeaveTheMarkAsItWas();

private:
    QTemporaryDir dir_;
};

void GuiMarksTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    guitest::StartEngineWithoutModelIn(dir_.path());
    QDir().mkpath(dir_.path() + "/inst");
    RegisterModelTreePanel();
    RegisterDataEditor();
    RegisterSolverUi();
    RegisterViews();
    RegisterAnalysisUi();
    RegisterEditors();
    QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
    Run(script::kReturnFromUi, {"returnfromui", "y"});
    Run(script::kCopyright, {"copyright", "n"});
    SetDialogRunner(guitest::ChangeOneFieldAndAccept);
    SetFileDialogRunner(ChooseByKind);
}

void GuiMarksTest::windowsThatChangeTheFileMarkTheModel_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("mode");
    QTest::newRow("example") << QStringLiteral(TAV_TESTDATA_DIR "/example.sym") << int(kGraphModeFlow);
    QTest::newRow("scenario") << QStringLiteral(TAV_TESTDATA_DIR "/scenario/model.sym") << int(kGraphModeFlow);
    QTest::newRow("scenario, kpi") << QStringLiteral(TAV_TESTDATA_DIR "/scenario/model.sym") << int(kGraphModeKpi);
}

// Every entry reached, the windows it opens edited and confirmed.
void GuiMarksTest::windowsThatChangeTheFileMarkTheModel()
{
    QFETCH(QString, model);
    QFETCH(int, mode);
    const QString folder = dir_.path() + "/windows-" + QString(QTest::currentDataTag()).replace(", ", "-");
    QVERIFY(guitest::CopyModelFolder(model, folder));
    const QByteArray modelPath = (folder + "/" + QFileInfo(model).fileName()).toUtf8();
    // The file dialogs answered too: File > Import with a file adding a node, a block's image.
    const QString imp = guitest::WriteTestFile(
        QDir(folder), "more.imp", "addnode <type> \"Supply\" <name> \"Scrap Yard\" <x> 50 <y> 300 <max> 40\n");
    QVERIFY(!imp.isEmpty());
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(folder + "/block.bmp"));
    g_files = {{QStringLiteral("*.imp"), imp}, {QStringLiteral("*.bmp"), folder + "/block.bmp"}};
    guitest::MarkFindings found;
    RunGui([&](QORBQtMainWindow* w) {
        found = guitest::WalkEntriesForMarks(w, modelPath, folder + "/A.sym", folder + "/B.sym", {mode},
                                             EditWindowsOpenedSince);
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    });
    g_files.clear();
    // Marked while the file stays the same is a needless question, not a loss: told, not failed.
    if (!found.marked.isEmpty())
        qInfo("marked modified with nothing changed: %s", qPrintable(found.marked.join(QStringLiteral(", "))));
    QVERIFY2(found.unmarked.isEmpty(), qPrintable(found.unmarked.join(QStringLiteral("\n"))));
}

void GuiMarksTest::importedFilesMarkTheModel_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("imported");
    const QByteArray node = "addnode <type> \"Supply\" <name> \"Scrap Yard\" <x> 50 <y> 300 <max> 40\n";
    QTest::newRow("a node") << int(kGraphModeFlow) << node;
    QTest::newRow("a node, kpi") << int(kGraphModeKpi) << node;
    QTest::newRow("a changed maximum") << int(kGraphModeFlow)
                                       << QByteArray("addnode <type> \"Supply\" <name> \"Ore Mine\" <max> 7\n");
    // Read up to the line it cannot take: what came before stays imported.
    QTest::newRow("damaged") << int(kGraphModeFlow) << (node + "addnode <type> \"Supply\" <name>\n");
    QTest::newRow("a unit") << int(kGraphModeFlow) << QByteArray("addUom kg\n");
    QTest::newRow("a set") << int(kGraphModeFlow) << QByteArray("addnodetoset \"West\" \"Depot\"\n");
}

// File > Import with an import file chosen: what it brings changes the model's file, and the model
// is marked modified.
void GuiMarksTest::importedFilesMarkTheModel()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, imported);
    const QString folder = dir_.path() + "/import-" + QString(QTest::currentDataTag()).replace(", ", "-");
    QVERIFY(guitest::CopyModelFolder(TAV_TESTDATA_DIR "/example.sym", folder));
    const QByteArray modelPath = (folder + "/example.sym").toUtf8();
    const QString imp = guitest::WriteTestFile(QDir(folder), "more.imp", imported);
    QVERIFY(!imp.isEmpty());
    g_files = {{QStringLiteral("*.imp"), imp}};
    bool changed = false, modified = false;
    RunGui([&](QORBQtMainWindow* w) {
        QVERIFY(guitest::LoadInModeWithTwoSelected(w, modelPath, mode));
        QAction* import = ButtonList::findActionByText(w->fileMenu, QStringLiteral("Import..."));
        QVERIFY(import && import->isEnabled());
        const QByteArray before = guitest::SavedModel(folder + "/A.sym");
        SetModelModified(false);
        guitest::g_requests.clear();
        import->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(guitest::g_requests.size(), 1);
        modified = IsModelModified();
        changed = guitest::SavedModel(folder + "/B.sym") != before;
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    });
    g_files.clear();
    QVERIFY2(changed, "the import changed nothing");
    QVERIFY2(modified, "the import changed the file without marking the model modified");
}

// Report mode with a report open: every entry reached, the windows it opens edited and confirmed;
// a change to what the model's file or the report's file holds marks the model or the report.
void GuiMarksTest::reportModeEntriesMarkTheModelOrTheReport()
{
    const QString folder = dir_.path() + "/report";
    QVERIFY(guitest::CopyModelFolder(TAV_TESTDATA_DIR "/reports/model.sym", folder));
    g_reportModel = (folder + "/model.sym").toUtf8();
    g_reportFile = folder + "/sup.smt";
    g_files.clear();
    guitest::MarkFindings found;
    int reached = 0;
    const auto editEach = [&reached](const QList<QWidget*>& before) {
        ++reached;
        EditWindowsOpenedSince(before);
    };
    const auto tell = [&found] {
        if (!found.marked.isEmpty())
            qInfo("marked modified with nothing changed: %s", qPrintable(found.marked.join(QStringLiteral(", "))));
    };
    RunGui([&](QORBQtMainWindow* w) {
        QVERIFY(OpenReportFixture(w, kGraphModeReport));
        found = guitest::WalkEntriesForMarks(w, g_reportModel, folder + "/A.sym", folder + "/B.sym",
                                             {kGraphModeReport}, editEach, {OpenReportFixture, SavedModelAndReport});
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    });
    tell();
    QVERIFY2(found.unmarked.isEmpty(), qPrintable(found.unmarked.join(QStringLiteral("\n"))));
    QVERIFY(reached > 10);

    // The model tree's entries of the open report and of its group.
    reached = 0;
    RunGui([&](QORBQtMainWindow* w) {
        QVERIFY(OpenReportFixture(w, kGraphModeReport));
        const QList<guitest::MarkEntry> entries = TreeMenuEntries("report") + TreeMenuEntries("group");
        QVERIFY(entries.size() > 4);
        found = guitest::WalkForMarks(w, entries, folder + "/A.sym", folder + "/B.sym", {kGraphModeReport},
                                      editEach, {OpenReportFixture, SavedModelAndReport});
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    });
    tell();
    QVERIFY2(found.unmarked.isEmpty(), qPrintable(found.unmarked.join(QStringLiteral("\n"))));
    QVERIFY(reached > 4);
}

void GuiMarksTest::generationsLeaveTheMarkAsItWas_data()
{
    QTest::addColumn<QByteArrayList>("command");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("changes");
    const QString tree = QStringLiteral(TAV_TESTDATA_DIR "/example-tree.sym");
    QTest::newRow("generate") << QByteArrayList{"generate"} << int(script::kGenerate) << tree << false;
    QTest::newRow("cplexdump") << QByteArrayList{"cplexdump", "dump.lp"} << int(script::kCplexDump) << tree << false;
    QTest::newRow("problemstats, the same")
        << QByteArrayList{"problemstats"} << int(script::kProblemStats) << tree << false;
    QTest::newRow("problemstats, new ones") << QByteArrayList{"problemstats"} << int(script::kProblemStats)
                                            << QStringLiteral(TAV_TESTDATA_DIR "/example.sym") << true;
}

// A generation opens every block and closes it again: with one block of the model opened and the
// one inside it closed, a command that generates changes nothing the file holds (its statistics
// once the file has them) and leaves the mark as it was; new statistics are a change, and mark it.
void GuiMarksTest::generationsLeaveTheMarkAsItWas()
{
    QFETCH(QByteArrayList, command);
    QFETCH(int, id);
    QFETCH(QString, model);
    QFETCH(bool, changes);
    const QString folder = dir_.path() + "/generate-" + QString(QTest::currentDataTag()).replace(", ", "-");
    QVERIFY(guitest::CopyModelFolder(model, folder));
    const QByteArray modelPath = (folder + "/" + QFileInfo(model).fileName()).toUtf8();
    if (command.size() > 1)
        command[1] = (folder + "/" + command[1]).toUtf8();
    std::vector<char*> words;
    for (QByteArray& word : command)
        words.push_back(word.data());
    words.push_back(nullptr);
    if (id == script::kProblemStats && !changes) {
        // The model's file holds the statistics of its problem already.
        QCOMPARE(Run(script::kSymLoadFile, {"symloadfile", modelPath.constData()}), 1);
        QCOMPARE(Run(script::kProblemStats, {"problemstats"}), 1);
        QCOMPARE(Run(script::kSymSave, {"symsave", modelPath.constData()}), 1);
    }
    RunGui([&](QORBQtMainWindow* w) {
        for (const bool markedBefore : {false, true}) {
            QVERIFY(guitest::LoadInModeWithTwoSelected(w, modelPath, kGraphModeFlow));
            Root* root = CurrentModelRoot();
            if (Node* outer = FindNodeByName(root->topGraph, "Raw Materials", nullptr)) {
                QVERIFY(outer->base.base.base.classId == ClassBlock);
                QVERIFY(GdUnblock(nullptr, reinterpret_cast<Block*>(outer)));
                Node* inner = FindNodeByName(root->topGraph, "Mine", nullptr);
                QVERIFY(inner && inner->base.base.base.classId == ClassBlock);
            }
            const QByteArray before = guitest::SavedModel(folder + "/A.sym");
            SetModelModified(markedBefore);
            SetDocumentModified(markedBefore);
            QCOMPARE(FExecute(id, static_cast<int>(command.size()), words.data()), 1);
            const bool modified = IsModelModified() || IsDocumentModified();
            const QByteArray after = guitest::SavedModel(folder + "/B.sym");
            QVERIFY2((after != before) == changes, qPrintable(guitest::FirstDifference(before, after)));
            QCOMPARE(modified, markedBefore || changes);
        }
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    });
}

TAV_QTEST_GROUP_MAIN(GuiMarksTest)
#include "gui_marks_test.moc"
