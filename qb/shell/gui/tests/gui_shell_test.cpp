// The GUI shell offscreen: the start on the example model (window, title, menus, tabs, toolbars by
// mode), user menu buttons, recent files and the settings file, the splitter arrows, the message
// boxes answered through the dialog seam, the infeasible-set question, and the return to the
// console after the window closes.
#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "console/shell.h"
#include "groups/commoditygroups.h"
#include "groups/periodgroups.h"
#include "kernel/modelroot.h"
#include "console/paths.h"
#include "kernel/periodops.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "kernel/sets.h"
#include "kernel/views.h"
#include "shell/gui/buttonlist.h"
#include "shell/gui/guistart.h"
#include "shell/gui/icons.h"
#include "shell/gui/localsettings.h"
#include "shell/gui/mainwindow.h"
#include "display/map/mapwidget.h"
#include "shell/gui/fitzoom.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/slotbodies.h"
#include "shell/gui/splitter.h"
#include "shell/gui/tests/qtest_group.h"
#include "shell/gui/widgetutil.h"
#include "console/messages.h"
#include "shell/options.h"
#include "symfile/filekind.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QSplashScreen>
#include <QtWidgets/QToolBar>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Runs a console command as if it had been typed. The first word is the command's own name and
// counts in the argument number; the closing null does not. The words are passed on uncopied, so a
// QByteArray behind one of them must outlive the call.
int ShellRun(int id, std::initializer_list<const char*> words)
{
    std::vector<char*> argv;
    for (const char* w : words)
        argv.push_back(const_cast<char*>(w));
    argv.push_back(nullptr);
    return FExecute(id, static_cast<int>(words.size()), argv.data());
}

// Runs the GUI as "ui" does; body runs once the window is up, then the window is closed.
void ShellRunGui(const std::function<void(QORBQtMainWindow*)>& body)
{
    // The timer is queued before StartGUI and fires in its event loop, when the window is there.
    // StartGUI returns after the window has closed, so code that follows ShellRunGui in a test
    // sees the state without a window, and locals captured by reference stay valid throughout.
    QTimer::singleShot(0, [body] {
        QORBQtMainWindow* window = MainWindow();
        if (window) {
            // A failed QVERIFY inside the body leaves just the body. The window is still closed
            // below, so the run goes on with the next test.
            body(window);
            // Whatever the body left unsaved: the exit's save question is not part of these tests.
            SetModelModified(false);
            window->close();
        }
    });
    char name[] = "tav_ui";
    char* argv[] = {name, nullptr};
    StartGUI(1, argv);
}

// The titles keep their "&", so expected lists have to spell it too.
QStringList MenuBarTitles(QORBQtMainWindow* window)
{
    QStringList titles;
    for (QAction* a : window->menuBar()->actions())
        if (!a->isSeparator())
            titles << a->text();
    return titles;
}

// What the dialog seam saw of the last box, and how to answer it.
struct Seen {
    QString objectName;
    QString text;
    QStringList buttons;
    // Taken at the moment the box comes up, before the answer runs.
    bool waitCursorWhileShown = false;
    // Tests compare this with 0 or 1 to prove that no box or a single box appeared.
    int calls = 0;
    // A solve can bring up several boxes while the fields above keep just the last one, so the
    // infeasible-set test searches here.
    QList<QPair<QString, QStringList>> history; // text and buttons of every box
};
Seen g_seen;
// Runs while the box is on screen. When it is empty, the box is hidden again unanswered.
std::function<void(QDialog*)> g_answer;

// Called in place of the modal loop. It records the box first and answers afterwards, since the
// answer may close it or open another dialog on top.
void RecordAndAnswer(QDialog* dialog)
{
    ++g_seen.calls;
    g_seen.objectName = dialog->objectName();
    g_seen.buttons.clear();
    // The "&" of the shortcuts is removed, so that tests compare plain words such as "OK".
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        g_seen.buttons << b->text().remove(QLatin1Char('&'));
    if (auto* box = qobject_cast<TAVMessageBox*>(dialog))
        g_seen.text = box->textLabel()->text();
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        g_seen.text = box->text();
    g_seen.history.append({g_seen.text, g_seen.buttons});
    const QCursor* cursor = QApplication::overrideCursor();
    g_seen.waitCursorWhileShown = cursor && cursor->shape() == Qt::WaitCursor;
    // The box is really shown, so that the simulated clicks and keys of an answer go to visible
    // widgets.
    dialog->show();
    if (g_answer)
        g_answer(dialog);
    dialog->hide();
}

// Looks for the button by its text without "&" and sends a real mouse click. When the box has no
// such button, nothing is clicked.
void ClickButton(QDialog* dialog, const QString& text)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == text) {
            QTest::mouseClick(b, Qt::LeftButton);
            // Stops at the first match, as the click may already have finished the dialog.
            return;
        }
}

// Count the calls of the two callbacks below. init() and the message box loops set them back to
// zero.
int g_first = 0;
int g_second = 0;
void First(QWidget*, void*, void*) { ++g_first; }
void Second(QWidget*, void*, void*) { ++g_second; }

// A file that cannot be opened reads as empty text, so a check for its content fails instead of
// crashing.
QString ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The example model followed by the given lines, written to path.
void WriteModelWith(const QString& path, const char* lines)
{
    // Opening for writing alone truncates an older file. The data is complete on disk when the
    // function returns, as the QFile closes at its end.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ReadFile(QStringLiteral(TAV_TESTDATA_DIR "/example.sym")).toUtf8());
    file.write(lines);
}

// Counts the tab sizes the style is asked for: one per tab and layout of a tab bar.
class TabSizeCounter : public QProxyStyle {
public:
    // Qt asks the style for a tab's size whenever a tab bar lays its tabs out, so the number of
    // calls measures how often that happened.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        if (type == CT_TabBarTab)
            ++count;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    // The overridden method is const, so the counter has to be mutable.
    mutable int count = 0;
};

} // namespace

// The model, the settings, the graph mode and the hooks belong to the process and outlive each
// window. A test that loads another model therefore loads the example again at its end, and one
// that changes a path, period or mark puts it back. Qt Test runs the slots in the order they are
// declared.
class GuiShellTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void startShowsTheModel();
    void toolbarsAndMenusFollowTheMode();
    void unitsOfMeasureComesBackAfterAReport();
    void mapZoomToolsGoOffWithTheirActions();
    void userMenuButtons();
    void recentFilesEndTheFileMenu();
    void recentFileThatIsGoneKeepsTheModel();
    void splitterArrowsCollapseAndRestore();
    void messageBoxes();
    void messageBoxesFitTheirText_data();
    void messageBoxesFitTheirText();
    void infeasibleSetQuestion();
    void titleAndPeriodBar();
    void aboutDialog();
    void settingsFile();
    void settingsFileLines_data();
    void settingsFileLines();
    void elision_data();
    void elision();
    void buttonModes();
    void splitterLayout();
    void clipping_data();
    void clipping();
    void loadWithGroupsFillsTheWindow();
    void groupTabsFollowTheirFirstPeriod();
    void periodTabRefills();
    void viewsSwitchTheModeAndRefresh();
    void fileCommandsInTheWindowFollowIt();
    void closingReturnsToTheConsole();
    void editorsClosedDuringACommitOutliveIt();

private:
    // Home directory, current directory, log and generated models all lie here during the run.
    QTemporaryDir dir_;
    QString model_;
};

void GuiShellTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("QORBHOME", (dir_.path() + "/inst").toUtf8());
    qputenv("TAV_NO_PANIC_SAVE", "1");
    // A macro directory set in the developer's own environment would otherwise reach the tests.
    qunsetenv("QORB_MACRO_HOME");
    // Files named without a folder, such as the one the macro test creates, land in the temporary
    // directory.
    QDir::setCurrent(dir_.path());
    // The argument list below points into this array, so it must live until the options are
    // parsed.
    const QByteArray log = (dir_.path() + "/tav.log").toUtf8();
    char a0[] = "tav_ui", a1[] = "-log";
    char* argv[] = {a0, a1, const_cast<char*>(log.constData()), nullptr};
    int argc = 3;
    ParseCommandLineOptions(&argc, argv);
    RegisterGuiShell();
    model_ = QStringLiteral(TAV_TESTDATA_DIR "/example.sym");
    QCOMPARE(ShellRun(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
    ShellRun(script::kReturnFromUi, {"returnfromui", "y"});
    ShellRun(script::kCopyright, {"copyright", "n"});
    // Installed before the first window opens, so that no box can block the run.
    SetDialogRunner(RecordAndAnswer);
    // The entries' enabling by mode and selection, apart from the windows that come later.
    for (WindowSlot slot : WaitingSlots())
        SetWindowSlotBody(slot, [](QORBQtMainWindow*, QAction*) {});
}

void GuiShellTest::init()
{
    // Counters and answers are cleared before each test, so a test without an answer of its own
    // cannot use the one set by another.
    g_seen = Seen{};
    g_answer = nullptr;
    g_first = g_second = 0;
    // The mode survives a closed window, so each test has to be started in the flow view
    // explicitly.
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
}

void GuiShellTest::startShowsTheModel()
{
    ShellRunGui([this](QORBQtMainWindow* w) {
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        // The title joins the cleaned path and the name of the current period.
        QCOMPARE(w->windowTitle(), QStringLiteral("Meridane:   %1 | Week 1").arg(QDir::cleanPath(model_)));
        QCOMPARE(MenuBarTitles(w), QStringList({"&File", "&Edit", "&View", "&Tools", "&Query", "&Solve", "&Help"}));
        // The example has three periods, and without period groups each has one tab.
        QCOMPARE(w->periodTabBar->count(), 3);
        QCOMPARE(w->periodTabBar->tabText(0), QStringLiteral("Week 1"));
        QCOMPARE(w->periodTabBar->tabText(2), QStringLiteral("Week 3"));
        QCOMPARE(w->periodTabBar->currentIndex(), 0);
        QVERIFY(w->commonToolBar->isVisible());
        QVERIFY(w->flowToolBar->isVisible());
        // Flow mode shows the common bar and its own, and hides the bars of the other two modes.
        QVERIFY(!w->mapToolBar->isVisible() && !w->kpiToolBar->isVisible());
        for (QToolBar* bar : {w->commonToolBar, w->flowToolBar, w->mapToolBar, w->kpiToolBar})
            QVERIFY(!bar->isMovable());
        QCOMPARE(w->findAction->text(), QStringLiteral("&Nodes or Arcs"));
        QCOMPARE(w->findAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QVERIFY(w->hideUnusedNodesAction->isCheckable() && !w->zoom100Action->isCheckable());
        // The tree pane gets a fifth of the width.
        QCOMPARE(w->mainSplitter->sizes().value(0), static_cast<int>(w->width() * 0.2));
        // A tab chosen makes its period current; the title follows.
        w->periodTabBar->setCurrentIndex(1);
        // Changing the tab from code takes the same way as a click: the tab bar's signal makes the
        // period current.
        QCOMPARE(QString::fromUtf8(CurrentModelRoot()->currentPeriod->name), QStringLiteral("Week 2"));
        QVERIFY(w->windowTitle().endsWith(QStringLiteral("| Week 2")));
        // The current period is a property of the model, and later tests expect "Week 1" in the
        // title.
        w->periodTabBar->setCurrentIndex(0);
    });
}

void GuiShellTest::toolbarsAndMenusFollowTheMode()
{
    ShellRunGui([](QORBQtMainWindow* w) {
        // The mode is changed through the manager, as a command would do it, and the window has to
        // follow by itself.
        GraphModeManager::instance()->setGraphMode(kGraphModeMap);
        QVERIFY(w->mapToolBar->isVisible());
        QVERIFY(!w->flowToolBar->isVisible() && !w->kpiToolBar->isVisible());
        QCOMPARE(w->modeLabel->text(), QStringLiteral("Map"));
        QCOMPARE(w->centralStack()->currentWidget(), w->mapViewWidget);
        // The action of the view that is already shown is switched off, since it would lead
        // nowhere.
        QVERIFY(!w->mapViewAction->isEnabled());
        QVERIFY(w->queryMenu->menuAction()->isEnabled());
        // The map page is the map view; the zoom tools arm its modes 9, 11 and 12.
        MapWidget* map = MapWidget::existing();
        QVERIFY(map && w->mapViewWidget == map);
        QCOMPARE(map->objectName(), QStringLiteral("MapView"));
        // These are the map's own mode numbers. The flow display counts differently: there Zoom In
        // is 8 and Zoom Out is 9, while 9 is the map's Zoom To Selected.
        const struct {
            QAction* action;
            int mode;
        } tools[] = {{w->zoomToSelectedAction, 9}, {w->zoomInAction, 11}, {w->zoomOutAction, 12}};
        for (const auto& tool : tools) {
            tool.action->trigger();
            QCOMPARE(map->interactionMode(), tool.mode);
        }
        // Zoom Out was the last tool armed, so triggering it once more switches it off and the map
        // falls back to mode 0.
        w->zoomOutAction->trigger();
        QCOMPARE(map->interactionMode(), 0);
        QCOMPARE(interactionMode, 0);  // the flow display's mode is left alone
        // The fit commands zoom the map in Map mode: nothing highlighted gives the widest view, the
        // one where the map just covers its page.
        CurrentModelRoot()->mapZoom = 3.0;
        ZoomToSelectedNodes(false);
        const QSize page = map->glgWidget()->size();
        // A page of 1000 by 600 gives 1000 / 800 = 1.25 and 600 / 400 = 1.5. The larger one wins,
        // so both directions are covered, and the zoom does not go below 0.5.
        QCOMPARE(CurrentModelRoot()->mapZoom, std::max({0.5, page.width() / 800.0, page.height() / 400.0}));

        // A report has nothing to query or solve, so both menus and the solve and publish actions
        // go off.
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        QVERIFY(!w->queryMenu->menuAction()->isEnabled());
        QVERIFY(!w->solveMenu->menuAction()->isEnabled());
        QVERIFY(!w->solveNowAction->isEnabled() && !w->publishAction->isEnabled());
        QVERIFY(IsReportModeButtons());

        GraphModeManager::instance()->setGraphMode(kGraphModeKpi);
        QVERIFY(w->kpiToolBar->isVisible() && !w->flowToolBar->isVisible());
        QVERIFY(!w->zoomInAction->isEnabled() && !w->zoom100Action->isEnabled());
        QCOMPARE(w->centralStack()->currentWidget(), w->kpiPage);
        QVERIFY(w->periodBar->isHidden());
        // Unlike a report, the KPI view keeps querying and solving available, while the zoom tools
        // and the period bar are gone.
        QVERIFY(w->queryMenu->menuAction()->isEnabled() && w->solveNowAction->isEnabled());
        QVERIFY(!w->kpiViewAction->isEnabled());

        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        // In flow mode the action for this very view is hidden, where the map and KPI actions are
        // merely disabled in theirs.
        QVERIFY(!w->flowViewAction->isVisible());
        QVERIFY(w->mapViewAction->isEnabled() && w->zoomInAction->isEnabled());
        // A toggle calls its slot with the new state: Zoom In then Zoom Out leaves only Zoom Out.
        w->zoomInAction->trigger();
        QCOMPARE(interactionMode, 8);
        // Arming the second tool must release the first. At most one of these toggles is on, and
        // the mode number follows it: 8, then 9, then 0 once the tool is switched off.
        w->zoomOutAction->trigger();
        QCOMPARE(interactionMode, 9);
        QVERIFY(!w->zoomInAction->isChecked() && w->zoomOutAction->isChecked());
        w->zoomOutAction->trigger();
        QCOMPARE(interactionMode, 0);
        // Hide Unused Nodes sets the root's display bit 0.
        w->hideUnusedNodesAction->trigger();
        QVERIFY(CurrentModelRoot()->displayOptions & 1u);
        // The second trigger takes the bit back, so the model ends as it began.
        w->hideUnusedNodesAction->trigger();
        QVERIFY(!(CurrentModelRoot()->displayOptions & 1u));
    });
}

// Units of Measure is off only while a report is open: the Tools menu shown in Map mode after a
// report gives it back, as Flow mode does.
void GuiShellTest::unitsOfMeasureComesBackAfterAReport()
{
    ShellRunGui([](QORBQtMainWindow* w) {
        // popup() makes the menu announce that it is about to show, which is when it can bring its
        // entries up to date, and it returns without waiting. The menu can be hidden at once and
        // the entry's state read afterwards.
        const auto showTools = [w] {
            w->toolsMenu->popup(QPoint(10, 10));
            w->toolsMenu->hide();
        };
        // Both rounds start from a report, so each target mode has to switch the entry on again by
        // itself.
        for (int next : {kGraphModeMap, kGraphModeFlow}) {
            GraphModeManager::instance()->setGraphMode(kGraphModeReport);
            showTools();
            QVERIFY(!w->unitsOfMeasureAction->isEnabled());
            GraphModeManager::instance()->setGraphMode(next);
            showTools();
            QVERIFY2(w->unitsOfMeasureAction->isEnabled(), next == kGraphModeMap ? "map" : "flow");
        }
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    });
}

// A map zoom tool that the window switches off (a trip to Flow mode, Zoom To 100%, an import) is
// off on the map too: a click on the map afterwards neither zooms nor keeps the tool's cursor. A
// zoom toggle shown checked in Map mode is the map's tool.
void GuiShellTest::mapZoomToolsGoOffWithTheirActions()
{
    ShellRunGui([](QORBQtMainWindow* w) {
        GraphModeManager::instance()->setGraphMode(kGraphModeMap);
        MapWidget* map = MapWidget::existing();
        QVERIFY(map);
        // Three ways to switch a tool off. Each ends in Map mode, because the checks after it look
        // at the map.
        const std::function<void()> offs[] = {
            [] {
                GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
                GraphModeManager::instance()->setGraphMode(kGraphModeMap);
            },
            [w] { w->zoom100Action->trigger(); },
            [] {
                // An import keeps Map mode.
                QCOMPARE(ShellRun(script::kImport, {"import", TAV_TESTDATA_DIR "/example.sym"}), 1);
                QCOMPARE(GraphModeManager::instance()->mode, kGraphModeMap);
            },
        };
        for (const auto& off : offs)
            for (QAction* tool : {w->zoomToSelectedAction, w->zoomInAction, w->zoomOutAction}) {
                // Each tool is armed anew before each way of switching it off, which makes nine
                // rounds.
                tool->trigger();
                QVERIFY(tool->isChecked());
                QVERIFY(map->interactionMode() != 0);
                off();
                QVERIFY(!tool->isChecked());
                QCOMPARE(map->interactionMode(), 0);
                QCOMPARE(map->glgWidget()->viewport()->cursor().shape(), Qt::ArrowCursor);
                Root* root = CurrentModelRoot();
                // A known zoom is put in place and taken over by the refresh. If the tool were
                // still armed, the click below would move the value away from 2.0.
                root->mapZoom = 2.0;
                map->needZoom = true;
                map->refresh();
                // The click goes to the viewport, the child widget of a scroll area that receives
                // the mouse.
                QTest::mouseClick(map->glgWidget()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5), 500);
                QCOMPARE(root->mapZoom, 2.0);
            }
        // The other way: a flow display's tool left on does not show as a map tool that is not on.
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        for (QAction* tool : {w->zoomToSelectedAction, w->zoomInAction, w->zoomOutAction}) {
            tool->trigger();
            QVERIFY(tool->isChecked() && interactionMode != 0);
            GraphModeManager::instance()->setGraphMode(kGraphModeMap);
            // The toggle and the map must agree, whichever way: checked exactly when the map has a
            // mode armed.
            QCOMPARE(tool->isChecked(), map->interactionMode() != 0);
            GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
            // The trip through Map mode has also disarmed the flow display's tool, so the next
            // round starts from 0.
            QCOMPARE(interactionMode, 0);
        }
    });
}

void GuiShellTest::userMenuButtons()
{
    QFile script(dir_.path() + "/x.mac");
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The macro creates a file in the current directory, so the file's existence proves that the
    // menu entry really ran it.
    script.write("!touch ran.txt\n");
    script.close();
    // A file left from before would make the check pass without the macro having run.
    QFile::remove(dir_.path() + "/ran.txt");
    g_answer = [](QDialog* d) { ClickButton(d, QStringLiteral("OK")); };
    ShellRunGui([this](QORBQtMainWindow* w) {
        // Kept in a variable because the commands below receive a pointer into it.
        const QByteArray mac = (dir_.path() + "/x.mac").toUtf8();
        // A name without a menu path goes into a menu called "Custom", which is put in front of
        // Help.
        ShellRun(script::kAddMenuButton, {"addmenubutton", "Run", mac.constData()});
        QCOMPARE(MenuBarTitles(w),
                 QStringList({"&File", "&Edit", "&View", "&Tools", "&Query", "&Solve", "Custom", "&Help"}));
        QMenu* custom = ButtonList::instance(false)->customMenus.value(QStringLiteral("Custom"));
        QVERIFY(custom);
        QCOMPARE(custom->actions().size(), 1);
        QAction* run = custom->actions().first();
        QCOMPARE(run->text(), QStringLiteral("Run"));
        run->trigger();
        QVERIFY(QFile::exists(dir_.path() + "/ran.txt"));
        // An OK answer is ready in case a box comes, but success must be silent.
        QCOMPARE(g_seen.calls, 0);
        // The "|" separates the menu from the entry. Taking out the last entry leaves the menu
        // itself in place, but empty.
        ShellRun(script::kRemoveMenuButton, {"removemenubutton", "Custom|Run"});
        QCOMPARE(g_seen.calls, 0);
        QVERIFY(custom->actions().isEmpty());

        // An entry in a built menu, and the whole menu removed.
        ShellRun(script::kAddMenuButton, {"addmenubutton", "Tools|Run", mac.constData()});
        // The path says "Tools" while the menu's title is "&Tools": the lookup does not need the
        // shortcut sign.
        QCOMPARE(w->toolsMenu->actions().last()->text(), QStringLiteral("Run"));
        ShellRun(script::kRemoveMenuButton, {"removemenubutton", "Tools|Run"});
        QCOMPARE(w->toolsMenu->actions().last()->text(), QStringLiteral("&Node Association Table..."));
        // "&Open..." is no submenu: the user is told with a warning that has one OK button.
        ShellRun(script::kAddMenuButton, {"addmenubutton", "File|Open...|X", mac.constData()});
        // The first box of this test, so the successful additions and removals before it brought
        // up none.
        QCOMPARE(g_seen.calls, 1);
        QCOMPARE(g_seen.objectName, QStringLiteral("warning dialog"));
        QCOMPARE(g_seen.buttons, QStringList({"OK"}));
        QVERIFY(g_seen.text.startsWith(QStringLiteral("Add button \"File|Open...|X\" fails.")));
        // A path with no entry part takes away the whole menu, even one the window built itself.
        ShellRun(script::kRemoveMenuButton, {"removemenubutton", "Tools"});
        QVERIFY(!MenuBarTitles(w).contains(QStringLiteral("&Tools")));
    });
    QVERIFY(ReadFile(dir_.path() + "/tav.log").contains(QStringLiteral("Add button \"File|Open...|X\" fails.")));
}

void GuiShellTest::recentFilesEndTheFileMenu()
{
    // Set before the start, to give the window a list to begin with. The list is set again inside.
    LocalSettings::instance()->recentFiles = {"/m/a.sym", "/m/b.sym", "/m/c.sym"};
    ShellRunGui([](QORBQtMainWindow* w) {
        // The start put the model first.
        LocalSettings::instance()->recentFiles = {"/m/a.sym", "/m/b.sym", "/m/c.sym"};
        // Assigning the list does not touch the menu, so the entries have to be built again.
        RebuildRecentFileMenu();
        QList<QAction*> actions = w->fileMenu->actions();
        // Counted from the end, since the number of built-in entries before them does not matter:
        // three files, a separator and Exit are the last five.
        const int n = actions.size();
        QVERIFY(n >= 5);
        QCOMPARE(actions[n - 5]->text(), QStringLiteral("&1 /m/a.sym"));
        QCOMPARE(actions[n - 4]->text(), QStringLiteral("&2 /m/b.sym"));
        QCOMPARE(actions[n - 3]->text(), QStringLiteral("&3 /m/c.sym"));
        QVERIFY(actions[n - 2]->isSeparator());
        QCOMPARE(actions[n - 1]->text(), QStringLiteral("E&xit"));
        // The path itself travels in the action's data. The text carries a number and shortcut
        // signs and cannot serve as a file name.
        QCOMPARE(actions[n - 4]->data().toString(), QStringLiteral("/m/b.sym"));
        // Blanks, non-ASCII letters and an "&" of a name are shown as they are.
        LocalSettings::instance()->recentFiles = {QStringLiteral("/m/R&D/Köln plan.sym")};
        RebuildRecentFileMenu();
        actions = w->fileMenu->actions();
        // A single "&" would be read as a shortcut sign, so the one in the path is doubled in the
        // text. Stripping the signs again, as iconText() does, must give back the plain path.
        QCOMPARE(actions[actions.size() - 3]->text(), QStringLiteral("&1 /m/R&&D/Köln plan.sym"));
        QCOMPARE(actions[actions.size() - 3]->data().toString(), QStringLiteral("/m/R&D/Köln plan.sym"));
        QCOMPARE(QAction(actions[actions.size() - 3]->text()).iconText(), QStringLiteral("1 /m/R&D/Köln plan.sym"));

        // Eleven models keep the ten newest; a known one moves to the front.
        for (int i = 1; i <= 11; ++i)
            prependLastFile(QStringLiteral("/m/f%1.sym").arg(i));
        QStringList files = LocalSettings::instance()->recentFiles;
        // One path was in the list and eleven came on top. The limit of ten pushes out that old
        // path and "f1", so "f2" is now the last.
        QCOMPARE(files.size(), 10);
        QCOMPARE(files.first(), QStringLiteral("/m/f11.sym"));
        QCOMPARE(files.last(), QStringLiteral("/m/f2.sym"));
        // The path is already in the list, so it moves to the front and the size stays at ten.
        prependLastFile(QStringLiteral("/m/f5.sym"));
        QCOMPARE(LocalSettings::instance()->recentFiles.size(), 10);
        QCOMPARE(LocalSettings::instance()->recentFiles.first(), QStringLiteral("/m/f5.sym"));
        // Not model files: unchanged.
        for (const char* p : {"untitled1.sym", "/m/x.scn", "/m/x.imp", "/m/r.smt", "/m/plan.SYM", ""})
            prependLastFile(QString::fromLatin1(p));
        // The endings are compared with their case, which is why "plan.SYM" is turned away.
        // "untitled1.sym" is refused in spite of its ending, and so is the empty path.
        QCOMPARE(LocalSettings::instance()->recentFiles.first(), QStringLiteral("/m/f5.sym"));
        prependLastFile(QStringLiteral("/m/plan.sym.gz"));
        prependLastFile(QStringLiteral("/m/plan.symgz"));
        // The later call stands first, so the two compressed forms appear in reverse order.
        QCOMPARE(LocalSettings::instance()->recentFiles.mid(0, 2),
                 QStringList({"/m/plan.symgz", "/m/plan.sym.gz"}));
        // A relative path goes in as the file it names, and meets the same file given absolutely.
        const QString absolute = QDir::current().absoluteFilePath(QStringLiteral("plans/a.sym"));
        // The detour through ".." has to be cleaned away as well, and no such file needs to exist.
        prependLastFile(QStringLiteral("plans/../plans/a.sym"));
        QCOMPARE(LocalSettings::instance()->recentFiles.first(), absolute);
        prependLastFile(QStringLiteral("/m/f6.sym"));
        prependLastFile(absolute);
        QCOMPARE(LocalSettings::instance()->recentFiles.mid(0, 2), QStringList({absolute, "/m/f6.sym"}));
        // The relative and the absolute spelling have become one entry, so the second call moved
        // it instead of adding another.
        QCOMPARE(LocalSettings::instance()->recentFiles.count(absolute), 1);
        // One file named with "./", "/../" or a doubled "/" is one entry, shown by its clean path.
        for (const char* spelled : {"/m/./f7.sym", "/m//f7.sym", "/m/sub/../f7.sym", "/m/f7.sym"})
            prependLastFile(QString::fromLatin1(spelled));
        QCOMPARE(LocalSettings::instance()->recentFiles.mid(0, 2), QStringList({"/m/f7.sym", absolute}));
        QCOMPARE(LocalSettings::instance()->recentFiles.count(QStringLiteral("/m/f7.sym")), 1);
        // Names differing in case are different files here: both stay.
        prependLastFile(QStringLiteral("/m/F7.sym"));
        QCOMPARE(LocalSettings::instance()->recentFiles.mid(0, 2), QStringList({"/m/F7.sym", "/m/f7.sym"}));
        prependLastFile(QStringLiteral("/m/plan.sym.gz"));
        prependLastFile(QStringLiteral("/m/plan.symgz"));
        // No rebuild is called here: prependLastFile() has refreshed the menu itself.
        const QList<QAction*> after = w->fileMenu->actions();
        // With ten files, the separator and Exit, the last twelve actions are known: the tenth
        // file is third from the end and the first file is twelfth from the end.
        QCOMPARE(after[after.size() - 3]->text().left(4), QStringLiteral("&10 "));
        QCOMPARE(after[after.size() - 12]->text().left(3), QStringLiteral("&1 "));
    });
}

void GuiShellTest::recentFileThatIsGoneKeepsTheModel()
{
    ShellRunGui([this](QORBQtMainWindow* w) {
        // The state of the shown model is noted first. A load that fails must leave the kind, the
        // path and the title exactly like this.
        const int kind = GetFileKind();
        const QString path = GetModelPath();
        // Computed by the same call as the title compared below, so both come from the same rules.
        UpdateWindowTitle();
        const QString title = w->windowTitle();
        // The three endings stand for different file kinds, so a kind changed before the file has
        // been opened would show up.
        for (const char* name : {"gone.sym.gz", "gone.symgz", "gone.sym"}) {
            const QString gone = dir_.path() + QLatin1Char('/') + QLatin1String(name);
            // The missing file stands in front of the shown model, and this order must survive the
            // failure.
            LocalSettings::instance()->recentFiles = {gone, model_};
            RebuildRecentFileMenu();
            QAction* entry = nullptr;
            // The entry is found by its data, because its text has a number in front and may be
            // shortened.
            for (QAction* a : w->fileMenu->actions())
                if (a->data().toString() == gone)
                    entry = a;
            QVERIFY(entry);
            // Reset right before the click, so that the count of one belongs to this failure.
            g_seen = Seen{};
            entry->trigger();
            QCOMPARE(g_seen.calls, 1);
            QVERIFY2(g_seen.text.startsWith(QStringLiteral("Could not open file \"%1\".  Load from file \"%1\" failed (errno=")
                                                .arg(gone)),
                     qPrintable(g_seen.text));
            // The entry stays in the list although its file is missing, and nothing moves.
            QCOMPARE(LocalSettings::instance()->recentFiles, QStringList({gone, model_}));
            // The shown model keeps its file kind, so its title and next save keep their form.
            QCOMPARE(GetFileKind(), kind);
            QCOMPARE(GetModelPath(), path);
            UpdateWindowTitle();
            QCOMPARE(w->windowTitle(), title);
        }
    });
}

void GuiShellTest::splitterArrowsCollapseAndRestore()
{
    ShellRunGui([](QORBQtMainWindow* w) {
        // The pane is collapsed only after the event loop has turned, so the check has to wait for
        // it.
        QTRY_VERIFY(w->isAlertsViewCollapsed());
        QCOMPARE(w->alertsView->height(), 0);
        // The handle is asked for by pane, so the test need not know its index in the splitter.
        TavSplitterHandle* handle = w->viewSplitter->collapseHandleOf(w->alertsView);
        QVERIFY(handle);
        QCOMPARE(handle->width(), w->viewSplitter->contentsRect().width());
        QCOMPARE(handle->height(), 8);
        // The middle of the first arrow. The clicks must hit an arrow, as a press elsewhere on the
        // handle means something else.
        const QPoint arrow = handle->arrowPolygons().first().boundingRect().center();
        // The pane starts collapsed: the arrow brings it out, the next click collapses it, the
        // third brings it back at the same height.
        QTest::mouseClick(handle, Qt::LeftButton, {}, arrow);
        // The height is remembered because the last click must restore this value, not just some
        // open height.
        const int opened = w->alertsView->height();
        QVERIFY(opened > 0);
        QTest::mouseClick(handle, Qt::LeftButton, {}, arrow);
        QCOMPARE(w->alertsView->height(), 0);
        QVERIFY(w->isAlertsViewCollapsed());
        QTest::mouseClick(handle, Qt::LeftButton, {}, arrow);
        QCOMPARE(w->alertsView->height(), opened);
        // Pressing on an arrow and letting go elsewhere changes nothing.
        QTest::mousePress(handle, Qt::LeftButton, {}, arrow);
        // The middle of the handle, four pixels down its height of eight and away from the arrow
        // that was pressed.
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(handle->width() / 2, 4));
        QCOMPARE(w->alertsView->height(), opened);
    });
}

void GuiShellTest::messageBoxes()
{
    ShellRunGui([](QORBQtMainWindow*) {
        g_answer = [](QDialog* d) { ClickButton(d, QStringLiteral("OK")); };
        // The message is a printf-style format, so the 3 lands in the recorded text.
        ShowUserMessage("disk %d is full", 3);
        QCOMPARE(g_seen.objectName, QStringLiteral("warning dialog"));
        QCOMPARE(g_seen.buttons, QStringList({"OK"}));
        QCOMPARE(g_seen.text, QStringLiteral("disk 3 is full"));

        // Escape on OK/Cancel calls neither callback; OK and Cancel call theirs.
        struct Case {
            std::function<void(QDialog*)> answer;
            // How often each of the two callbacks is expected to run for this answer.
            int first, second;
        };
        // A case pairs one way of leaving the box with the callback counts it must cause.
        const Case cases[] = {
            {[](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, 0, 0},
            {[](QDialog* d) { ClickButton(d, QStringLiteral("OK")); }, 1, 0},
            {[](QDialog* d) { ClickButton(d, QStringLiteral("Cancel")); }, 0, 1},
        };
        for (const Case& c : cases) {
            // Cleared for each case, or the counts of the cases before would add up.
            g_first = g_second = 0;
            g_answer = c.answer;
            ShowMessageDialog(nullptr, kMessageInformation, "go on?", First, nullptr, Second, nullptr,
                              kMessageDefaultOk, false);
            QCOMPARE(g_seen.objectName, QStringLiteral("information dialog"));
            QCOMPARE(g_seen.buttons, QStringList({"OK", "Cancel"}));
            QCOMPARE(g_first, c.first);
            QCOMPARE(g_second, c.second);
        }
        // Yes/No wording; a box without callbacks still waits on an OK button, which calls nothing.
        g_answer = [](QDialog* d) { ClickButton(d, QStringLiteral("No")); };
        // The last argument chooses the wording of the same two buttons: Yes and No here, OK and
        // Cancel above.
        ShowMessageDialog(nullptr, kMessageCritical, "sure?", First, nullptr, Second, nullptr, 0, true);
        QCOMPARE(g_seen.objectName, QStringLiteral("critical dialog"));
        QCOMPARE(g_seen.buttons, QStringList({"Yes", "No"}));
        // With no callback to choose between there is a single OK button, whichever wording is
        // asked for.
        for (bool yesNo : {false, true}) {
            g_first = g_second = 0;
            // Starts at a value no button gives, so an answer function that was not run is
            // noticed.
            int answered = -1;
            g_answer = [&answered](QDialog* d) {
                ClickButton(d, QStringLiteral("OK"));
                // Read while the box still exists. The OK button makes it 1.
                answered = static_cast<TAVMessageBox*>(d)->returnValue();
            };
            ShowMessageDialog(nullptr, kMessageCritical, "There are no currencies defined.", nullptr, nullptr, nullptr,
                              nullptr, 0, yesNo);
            QCOMPARE(g_seen.buttons, QStringList({"OK"}));
            QCOMPARE(answered, 1);
            QCOMPARE(g_first + g_second, 0);
        }
        g_answer = [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); };

        // The wait cursor is lifted while a box is up and back afterwards.
        SetBusyCursor();
        // The override cursor is set when this call begins. The recorder must not see it while the
        // box is up, and it must be back when the call returns.
        ShowMessageDialog(nullptr, kMessageWarning, "busy", First, nullptr, nullptr, nullptr, 0, false);
        QVERIFY(!g_seen.waitCursorWhileShown);
        QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        // One restore matches the one set above, so no override cursor is left behind for other
        // tests.
        RestoreBusyCursor();
        QVERIFY(!QApplication::overrideCursor());

        // The yes/no question and the information box with its count.
        g_answer = [](QDialog* d) { ClickButton(d, QStringLiteral("Yes")); };
        QVERIFY(AskYesNoQuestion(nullptr, QStringLiteral("really?"), false));
        g_answer = [](QDialog* d) { ClickButton(d, QStringLiteral("No")); };
        QVERIFY(!AskYesNoQuestion(nullptr, QStringLiteral("really?"), true));
        // Counted relative to the boxes seen so far, since many have come up in this test already.
        const int before = g_seen.calls;
        g_answer = [](QDialog* d) { ClickButton(d, QStringLiteral("OK")); };
        // With 0 and 1 as the last two arguments no box comes up; with 0 and 0, two lines below,
        // it does.
        ShowInformationDialog(nullptr, "Title", "once", 0, 1);
        QCOMPARE(g_seen.calls, before);
        ShowInformationDialog(nullptr, "Title", "once", 0, 0);
        QCOMPARE(g_seen.calls, before + 1);
        QCOMPARE(g_seen.buttons, QStringList({"OK"}));
    });
    // Every text reached the log; without a main window nothing is shown and no callback runs.
    const QString log = ReadFile(QDir::currentPath() + "/tav.log");
    // Read after the window has closed. The boxes wrote their texts to the log besides showing
    // them.
    QVERIFY(log.contains(QStringLiteral("disk 3 is full")));
    QVERIFY(log.contains(QStringLiteral("go on?")));
    const int calls = g_seen.calls;
    ShowMessageDialog(nullptr, kMessageWarning, "headless", First, nullptr, nullptr, nullptr, 0, false);
    // Without a window the question counts as answered with No, although the last argument here is
    // true.
    QVERIFY(!AskYesNoQuestion(nullptr, QStringLiteral("headless?"), true));
    // Without a window this sets no cursor, so there is nothing to restore.
    SetBusyCursor();
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(g_seen.calls, calls);
    // Last zeroed in the loop over both wordings. The busy box was left by Escape, which calls
    // nothing, and the headless call must not have run it either.
    QCOMPARE(g_first, 0);
}

void GuiShellTest::messageBoxesFitTheirText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("short") << QStringLiteral("There are no currencies defined.");
    // Long enough that it has to wrap, where the first text fits on one line.
    QTest::newRow("sentence") << QStringLiteral(
        "The model could not be solved because the supply of the raw materials does not cover the demand of the "
        "customers in every period; check the capacities of the supply nodes and the limits of the arcs.");
    QTest::newRow("lines") << QStringLiteral("First line.\nA second, longer line that says a little more.\nEnd.");
    // The path is one unbroken word of great length, which sets a lower limit for the width of the
    // label.
    QTest::newRow("long path") << QStringLiteral("Could not open file \"/data/planning/models/2026/region-north/"
                                                 "week-50/supply-plan-with-a-long-name.sym.gz\".  No such file or directory.");
}

void GuiShellTest::messageBoxesFitTheirText()
{
    QFETCH(QString, text);
    TAVMessageBox box(nullptr, QStringLiteral("Meridane"), text, 3, QStringLiteral("OK"), QString(), QString(), 1);
    box.show();
    // The sizes checked below are final once the window has been laid out and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QLabel* label = box.textLabel();
    // Measured with the label's own font, so the limits fit whatever font the machine provides.
    const QFontMetrics metrics(label->font());
    // Every word whole on its line, every line shown.
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        QVERIFY2(metrics.horizontalAdvance(word) <= label->contentsRect().width(), qPrintable(word));
    // heightForWidth gives the height the wrapped text needs at the label's real width. A smaller
    // label would cut lines off.
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    QVERIFY(box.width() > label->width());
    QVERIFY(box.height() > label->height() + box.buttons().value(0)->height());
    // A short text stays on one line.
    if (!text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text) < 400)
        QVERIFY(label->heightForWidth(label->width()) < 2 * metrics.lineSpacing());
    // Not the narrow box of a wrapped label.
    QVERIFY(box.width() >= std::min(metrics.horizontalAdvance(text.split(QLatin1Char('\n')).first()), 480));
}

void GuiShellTest::infeasibleSetQuestion()
{
    // One supply of 100 for a demand of exactly 150: no feasible flow.
    const QString path = dir_.path() + "/inf.sym";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The demand asks for exactly 150, the supply ends at 100, and the infinite costs leave no
    // finite price for missing a limit.
    file.write("addcommodity <name> \"Steel\"\n"
               "addnode <type> \"Supply\" <name> \"S1\" <max> 100 <cost> 2 <undercost> +infinity <overcost> +infinity\n"
               "addnode <type> \"Demand\" <name> \"D1\" <min> 150 <max> 150 <undercost> +infinity <overcost> +infinity\n"
               "addattach <node> \"S1\" <commodity> \"Steel\" <in> False\n"
               "addattach <node> \"D1\" <commodity> \"Steel\" <in> True\n"
               "addarc <commodity> \"Steel\" <from> \"S1\" <to> \"D1\" <cost> 1\n");
    // Closed so that the whole file is on disk before the load reads it.
    file.close();
    const QByteArray name = path.toUtf8();
    ShellRunGui([&name](QORBQtMainWindow* w) {
        QCOMPARE(ShellRun(script::kSymLoadFile, {"symloadfile", name.constData()}), 1);
        struct Case {
            const char* answer;
            bool built;
        };
        // The order matters: a set built in the Yes round would still be there in the No round and
        // spoil its check.
        for (const Case c : {Case{"No", false}, Case{"Yes", true}}) {
            // A fresh history for each solve, so the question found below belongs to this round.
            g_seen = Seen{};
            // Boxes without a button of this name are left unanswered and simply hidden.
            g_answer = [c](QDialog* d) { ClickButton(d, QString::fromLatin1(c.answer)); };
            ShellRun(script::kSolve, {"solve"});
            // The solve may show other boxes before or after the question, so the whole history is
            // searched.
            const auto question = std::find_if(g_seen.history.begin(), g_seen.history.end(), [](const auto& box) {
                return box.first.contains(QStringLiteral("Generate the -Infeasible set?"));
            });
            QVERIFY(question != g_seen.history.end());
            QCOMPARE(question->second, QStringList({"Yes", "No"}));
            QCOMPARE(FindSetByName(CurrentModelRoot(), "-Infeasible", AnySetKind) != nullptr, c.built);
        }
        // The solve has taken its wait cursor back on both ways through the question.
        QVERIFY(!QApplication::overrideCursor());
        // The load's window steps ran: one tab for the one period of the new model.
        QCOMPARE(w->periodTabBar->count(), 1);
    });
    // The later tests expect the example model with its three periods.
    QCOMPARE(ShellRun(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
}

// "symsave" and "symloadfile" typed or run by a script while the window is up go through the window's
// steps of a save and a load, as File > Save and File > Open do: here the recent files.
void GuiShellTest::fileCommandsInTheWindowFollowIt()
{
    const QString saved = dir_.path() + QStringLiteral("/typed.sym");
    const QString copy = dir_.path() + QStringLiteral("/copy.sym");
    // QFile::copy refuses to overwrite, and the save must be seen to create its file, so both
    // paths are cleared first.
    QFile::remove(saved);
    QFile::remove(copy);
    QVERIFY(QFile::copy(model_, copy));
    // The command words point into these two arrays, which live until the window has closed.
    const QByteArray savedName = saved.toUtf8(), copyName = copy.toUtf8();
    ShellRunGui([&](QORBQtMainWindow*) {
        // Each case names the command, its words and the path that must appear first among the
        // recent files.
        const struct {
            int id;
            std::vector<const char*> words;
            QString recorded;
        } cases[] = {
            {script::kSymSave, {"symsave", savedName.constData()}, saved},
            {script::kSymLoadFile, {"symloadfile", copyName.constData()}, copy},
        };
        for (const auto& c : cases) {
            // A single older entry shows both that the new path was added and that it went in
            // front.
            LocalSettings::instance()->recentFiles = {QStringLiteral("/m/older.sym")};
            std::vector<char*> argv;
            for (const char* w : c.words)
                argv.push_back(const_cast<char*>(w));
            argv.push_back(nullptr);
            // The words come from a vector here, so the argument list is built in place rather
            // than by ShellRun, which takes a fixed list.
            QCOMPARE(FExecute(c.id, static_cast<int>(c.words.size()), argv.data()), 1);
            QCOMPARE(LocalSettings::instance()->recentFiles,
                     QStringList({c.recorded, QStringLiteral("/m/older.sym")}));
        }
        QVERIFY(QFileInfo::exists(saved));
    });
    QCOMPARE(ShellRun(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
}

void GuiShellTest::titleAndPeriodBar()
{
    ShellRunGui([](QORBQtMainWindow* w) {
        // Path and kind belong to the process, so they are noted here and put back below.
        const QString path = GetModelPath();
        const int kind = GetFileKind();
        // A "sym.gz" model shows its path without ".gz"; a "symgz" one keeps its name.
        SetModelPath(QStringLiteral("/m/plan.sym.gz"));
        // The kind is set along with the path, as the title's form depends on which compressed
        // form the model has.
        SetFileKind(kFileKindSymGz);
        UpdateWindowTitle();
        QCOMPARE(w->windowTitle(), QStringLiteral("Meridane:   /m/plan.sym | Week 1"));
        SetModelPath(QStringLiteral("/m/plan.symgz"));
        SetFileKind(kFileKindSymgz);
        UpdateWindowTitle();
        QCOMPARE(w->windowTitle(), QStringLiteral("Meridane:   /m/plan.symgz | Week 1"));
        // "[*]" in a path is shown as it is, not taken for the modified mark, modified or not.
        QVERIFY(w->windowHandle());
        SetFileKind(kind);
        // Qt reads two adjacent "[*]" as one literal mark, so a path with a run of them tests the
        // escaping harder than a single one.
        for (const QString& marked : {QStringLiteral("/m/a[*]b/plan.sym"), QStringLiteral("/m/[*][*]x[*].sym")}) {
            for (const bool modified : {false, true}) {
                // The placeholder turns into a star or into nothing depending on this state, so
                // both are tried.
                w->setWindowModified(modified);
                SetModelPath(marked);
                UpdateWindowTitle();
                QCOMPARE(w->windowHandle()->title(), QStringLiteral("Meridane:   %1 | Week 1").arg(marked));
                // The report title is put together differently and has to protect the path as
                // well.
                GraphModeManager::instance()->setGraphMode(kGraphModeReport);
                QVERIFY2(w->windowHandle()->title().endsWith(QStringLiteral("(Model: %1)").arg(marked)),
                         qPrintable(w->windowHandle()->title()));
                GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
            }
        }
        w->setWindowModified(false);
        // Restored before the remaining checks, which compare with the real path.
        SetModelPath(path);
        UpdateWindowTitle();
        // Report mode: the title names the model; one tab for the (absent) report query.
        GraphModeManager::instance()->setGraphMode(kGraphModeReport);
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Meridane: Report ")));
        QVERIFY(w->windowTitle().endsWith(QStringLiteral("(Model: %1)").arg(path)));
        // The periods' three tabs give way to a single one, and the selector for the period groups
        // is hidden too.
        QCOMPARE(w->periodTabBar->count(), 1);
        QVERIFY(w->periodGroupLevelCombo->isHidden());
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
        // A period holding selected buckets is marked; the rebuild emits no tab signal.
        Period* second = GetPeriodAt(1);
        // The mark is set by hand, so no selection command is needed to get an icon on the tab.
        second->base.base.flags |= 4u;
        // Created before the refill, so it would catch a signal sent while the tabs are taken out
        // and put back. Such a signal would change the current period.
        QSignalSpy changed(w->periodTabBar, &QTabBar::currentChanged);
        w->fillPeriodTabBar();
        QCOMPARE(changed.count(), 0);
        QVERIFY(w->periodTabBar->tabIcon(0).isNull());
        QVERIFY(!w->periodTabBar->tabIcon(1).isNull());
        second->base.base.flags &= ~4u;
        // The icons follow the marks only on a refill, so it has to run again after the flag is
        // cleared.
        w->fillPeriodTabBar();
        QVERIFY(w->periodTabBar->tabIcon(1).isNull());
        // Only "All" and "Edit Period Groups..." without period groups: both hidden.
        QCOMPARE(w->periodGroupLevelCombo->count(), 2);
        QVERIFY(w->periodGroupLevelCombo->isHidden() && w->periodGroupLevelLabel->isHidden());
        QCOMPARE(FindEmbeddedImage("pinky").size(), QSize(16, 16));
        // An image is found by its exact name: the beginning of a name gives an empty image.
        QVERIFY(FindEmbeddedImage("pink").isNull());
        // The colour scheme.
        const QPalette palette = QApplication::palette();
        // Colours that the shell gives the whole application, read back from the palette in use.
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), QColor(0x8D8D8D));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Base), QColor(0xEAEFF5));
        QCOMPARE(palette.color(QPalette::Active, QPalette::Highlight), QColor(0x48648D));
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("QMenu { background-color: white; border: 1px solid #d3e4f4 }")));
    });
}

void GuiShellTest::aboutDialog()
{
    ShellRunGui([](QORBQtMainWindow*) {
        QString versionText;
        QSize aboutSize;
        // Serves two dialogs. When the about box comes up, its version button is clicked, which
        // opens the version dialog and so calls this function again, nested inside the first call.
        g_answer = [&versionText, &aboutSize](QDialog* d) {
            if (auto* version = qobject_cast<VersionInfoDialogImpl*>(d)) {
                versionText = version->labels[2]->text();
            } else if (qobject_cast<AboutTavDialogImpl*>(d)) {
                // Kept to compare the box the command shows with one the test builds itself
                // further down.
                aboutSize = d->size();
                d->findChild<QPushButton*>(QStringLiteral("versInfoButton"))->click();
            }
        };
        ShowVersionInformation();
        QCOMPARE(versionText, QStringLiteral("Version: 12.2"));
        // No splash picture ships here: the product and version stand in its place, and the box
        // closes up below them instead of keeping an empty area.
        AboutTavDialogImpl about(nullptr, QString(), true, {});
        // Found by its object name, which therefore must not change.
        auto* picture = about.findChild<QLabel*>(QStringLiteral("splashLabel"));
        QVERIFY(picture);
        QVERIFY(picture->pixmap().isNull());
        QCOMPARE(picture->text(), QStringLiteral("Meridane 12.2"));
        auto* ok = about.findChild<QPushButton*>(QStringLiteral("okButton"));
        // Less than 60 pixels between the text and the OK button, so the area meant for a picture
        // has really closed up.
        QVERIFY(ok->geometry().top() - picture->geometry().bottom() < 60);
        // Equal limits mean that the user cannot resize the box.
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QCOMPARE(aboutSize, about.size());
        QVERIFY(about.height() < 200);
        // Without a picture there is no splash to show, nor one to wait for.
        QElapsedTimer timer;
        // The time is measured because a splash that is shown stays up for a while, and without a
        // picture neither call may wait.
        timer.start();
        ShowSplashScreen(true);
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QSplashScreen*>(top));
        CloseSplashScreen();
        QVERIFY(timer.elapsed() < 1500);
        // With the installation's picture: the picture in its full area.
        const QString sample = QString::fromStdString(GetSampleDataDir());
        // The folder need not exist in the temporary installation, so it is created with its
        // parents.
        QVERIFY(QDir().mkpath(sample));
        QImage splash(200, 150, QImage::Format_RGB32);
        splash.fill(QColor(0x48648d));
        QVERIFY(splash.save(sample + "/Splash_Screen_TAV.jpg", "JPG"));
        // A new box is needed, since the one above was built while there was no picture.
        AboutTavDialogImpl pictured(nullptr, QString(), true, {});
        auto* shown = pictured.findChild<QLabel*>(QStringLiteral("splashLabel"));
        QVERIFY(!shown->pixmap().isNull());
        QCOMPARE(shown->geometry(), QRect(20, 20, 501, 361));
        QCOMPARE(pictured.size(), QSize(550, 485));
        QCOMPARE(pictured.minimumSize(), pictured.maximumSize());
        // Removed again, so that later tests run without a picture as the earlier ones did.
        QVERIFY(QFile::remove(sample + "/Splash_Screen_TAV.jpg"));
    });
    QVERIFY(ReadFile(QDir::currentPath() + "/tav.log").contains(QStringLiteral("Meridane 12.2")));
}

void GuiShellTest::settingsFile()
{
    // The settings file sits in the home directory, which the tests have pointed at the temporary
    // one.
    const QString ini = dir_.path() + "/.tav.ini";
    QFile::remove(ini);
    // Drops the settings held in memory, so the next instance() starts from the file. A pointer
    // fetched before this call must be fetched again.
    LocalSettings::resetForTests();
    LocalSettings* s = LocalSettings::instance();
    QVERIFY(s->recentFiles.isEmpty());
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("/data/m %1.sym").arg(i);
    // With a "=" inside the value, the line can only be read back if it is split at the first "=".
    ten[1] = QStringLiteral("/data/run=2/m 1.sym");
    s->recentFiles = ten;
    s->recentlyAddedNodes = {"Supply", "Demand"};
    s->setApplicationFont(QStringLiteral("Sans Serif,9,-1,5,50,0,0,0,0,0"));
    QVERIFY(s->write(nullptr));
    const QString text = ReadFile(ini);
    QVERIFY(text.startsWith(QStringLiteral("##Creator: Meridane 12.2\n")));
    QVERIFY(text.contains(QStringLiteral("\n##EndProlog\n")));
    QVERIFY(text.contains(QStringLiteral("\nlastVisitedPath[1]=%1\n").arg(QString::fromStdString(GetSampleDataDir()))));
    // The file keeps the first five of the ten.
    QVERIFY(text.contains(QStringLiteral("\nlastQorbFile[5]=/data/m 4.sym\n")));
    QVERIFY(!text.contains(QStringLiteral("lastQorbFile[6]")));
    QVERIFY(!text.contains(QStringLiteral("/data/m 5.sym")));
    // From here on the values come from the file, which makes this a round trip through its text.
    LocalSettings::resetForTests();
    s = LocalSettings::instance();
    QCOMPARE(s->recentFiles, ten.mid(0, 5));
    QCOMPARE(s->recentlyAddedNodes, QStringList({"Supply", "Demand"}));
    QCOMPARE(s->lastVisitedPaths, QStringList({QString::fromStdString(GetSampleDataDir())}));
    QCOMPARE(s->applicationFont.value_or(QString()), QStringLiteral("Sans Serif,9,-1,5,50,0,0,0,0,0"));
    // The last visited folder.
    StoreLastVisitedPath(QStringLiteral("/data/models/m.sym"));
    // Only the folder of the path is kept.
    QString dirText;
    QCOMPARE(GetLastVisitedPath(dirText), QStringLiteral("/data/models"));
    // A name without a folder says nothing about where it lies, so the list stays as it was.
    StoreLastVisitedPath(QStringLiteral("m.sym"));
    QCOMPARE(LocalSettings::instance()->lastVisitedPaths, QStringList({"/data/models"}));
    // A read-only file stays as it was.
    QFile::setPermissions(ini, QFileDevice::ReadOwner);
    // A superuser may write to the file in spite of its permissions. The check would mean nothing
    // then and is skipped.
    if (!QFileInfo(ini).isWritable()) {
        s->recentFiles = {"/changed.sym"};
        QVERIFY(!s->write(nullptr));
        QVERIFY(ReadFile(ini).contains(QStringLiteral("lastQorbFile[1]=/data/m 0.sym")));
    }
    // Made writable again before the cleanup, so no read-only file is left in the way of the next
    // test.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(ini);
    LocalSettings::resetForTests();
}

void GuiShellTest::settingsFileLines_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("warnings");
    QTest::newRow("value with =") << "lastQorbFile[1]=/a=b.sym\nlastQorbFile[2]=/c.sym\n"
                                  << QStringList{"/a=b.sym", "/c.sym"} << "" << 0;
    // Three faults, one a line: no key, no value, and no "=" at all. Each costs one warning and
    // none yields an entry.
    QTest::newRow("no key or no value") << "=/a.sym\nlastQorbFile[1]=\nlastQorbFile[2]\n" << QStringList{} << "" << 3;
    QTest::newRow("empty font") << "applicationFont=\n" << QStringList{} << "" << 1;
    QTest::newRow("blanks trimmed") << "lastQorbFile[1]=   /my models/x.sym  \n" << QStringList{"/my models/x.sym"}
                                    << "" << 0;
    // A key that is not known is reported and skipped, without disturbing the rest of the file.
    QTest::newRow("unknown key") << "colour=red\n" << QStringList{} << "" << 1;
    QStringList seven;
    QString body;
    for (int i = 1; i <= 7; ++i) {
        body += QStringLiteral("lastQorbFile[%1]=/m%1.sym\n").arg(i);
        seven << QStringLiteral("/m%1.sym").arg(i);
    }
    // The sixth and the seventh line are over the limit of five and bring one warning each.
    QTest::newRow("seven files keep five") << body << seven.mid(0, 5) << "" << 2;
}

void GuiShellTest::settingsFileLines()
{
    QFETCH(QString, body);
    QFETCH(QStringList, recent);
    QFETCH(QString, font);
    QFETCH(int, warnings);
    const QString ini = dir_.path() + "/.tav.ini";
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The comment line in front must be skipped in silence, as the expected number of warnings
    // does not include it.
    file.write(("# comment\n" + body).toUtf8());
    file.close();
    // Registers one expected warning per round. Qt Test fails the test when such a message does
    // not arrive.
    for (int i = 0; i < warnings; ++i)
        QTest::ignoreMessage(QtWarningMsg, "Illegal line in .ini file");
    LocalSettings::resetForTests();
    QCOMPARE(LocalSettings::instance()->recentFiles, recent);
    // A font that is not set and an empty one both read as empty text here.
    QCOMPARE(LocalSettings::instance()->applicationFont.value_or(QString()), font);
    QFile::remove(ini);
    LocalSettings::resetForTests();
}

void GuiShellTest::elision_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    // The longest path that is shown in full.
    QTest::newRow("40 characters") << QString(40, 'a') << QString(40, 'a');
    QTest::newRow("long folders") << "/Projects/Supply Chain Models/Region North/2009/plan.sym"
                                  << "/Projects/.../2009/plan.sym";
    // "/abcde/" has 7 characters and the name 34, which makes 41, one over the limit. The folder
    // becomes "..." and the name is cut to 31 characters plus "...", so 39 remain.
    const QString name(34, 'n');
    QTest::newRow("41 characters, long name") << "/abcde/" + name << "/.../" + name.left(31) + "...";
}

void GuiShellTest::elision()
{
    QFETCH(QString, path);
    QFETCH(QString, shown);
    // Shortens the string in place, so the fetched path is input and result at once.
    ElideRecentFilePath(path);
    QCOMPARE(path, shown);
}

void GuiShellTest::buttonModes()
{
    // Builds a list of its own without a window, which destroy() takes down again before the
    // actions go out of scope.
    ButtonList* list = ButtonList::instance(true);
    QAction onlyMap(nullptr), onlyFlow(nullptr), both(nullptr);
    list->registerAction(kButtonModeMap, &onlyMap);
    // Registered twice on purpose: this must not change how the action follows the mode.
    list->registerAction(kButtonModeMap, &onlyMap);
    list->registerAction(kButtonModeFlow, &onlyFlow);
    list->registerAction(kButtonModeMap, &both);
    list->registerAction(kButtonModeFlow, &both);
    // An action is registered for the modes in which it is off. In Map mode "onlyMap" and "both"
    // are therefore disabled and "onlyFlow" is enabled.
    list->setMode(kButtonModeMap);
    QVERIFY(!onlyMap.isEnabled() && onlyFlow.isEnabled() && !both.isEnabled());
    // Leaving a mode gives back the actions it had switched off, except those the new mode
    // switches off too, such as "both".
    list->setMode(kButtonModeFlow);
    QVERIFY(onlyMap.isEnabled() && !onlyFlow.isEnabled() && !both.isEnabled());
    // Setting the same mode again must not flip anything back.
    list->setMode(kButtonModeFlow);
    QVERIFY(!onlyFlow.isEnabled());
    // Nothing is registered for this mode, so all three actions are enabled.
    list->setMode(kButtonModeKpi);
    QVERIFY(onlyMap.isEnabled() && onlyFlow.isEnabled() && both.isEnabled());
    // Empty parts are dropped, so leading, trailing and doubled separators do no harm.
    QCOMPARE(SplitMenuPath(QStringLiteral("|a||b|")), QStringList({"a", "b"}));
    // Without a main window no button can be added.
    QVERIFY(!AddMenuButton("Run", "slotMenuMacro()", "x.mac"));
    ButtonList::destroy();
    // The list has been destroyed by now, and the call has to cope with that and report failure.
    QVERIFY(!RemoveMenuButton("Run"));
}

void GuiShellTest::splitterLayout()
{
    TavSplitter splitter(Qt::Vertical, nullptr, "s");
    auto* top = new QWidget(&splitter);
    auto* bottom = new QWidget();
    // The name must be set before the widget enters the splitter, as the handle takes its own name
    // from it at that moment.
    bottom->setObjectName(QStringLiteral("bottom"));
    bottom->setMinimumHeight(100);
    // Giving the widget this parent makes it the second panel.
    bottom->setParent(&splitter);
    splitter.resize(200, 300);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter));
    auto* handle = splitter.findChild<TavSplitterHandle*>(QStringLiteral("qt_splithandle_bottom"));
    QVERIFY(handle);
    QCOMPARE(handle->sizeHint(), QSize(8, 8));
    // The second panel is the one that collapses, and it does so towards the bottom edge.
    QCOMPARE(splitter.minimizeDirection(), TavSplitter::Down);
    // A panel can be squeezed to nothing although its own minimum is larger.
    splitter.moveSplitter(splitter.contentsRect().bottom() + 1 - 8, handle->id());
    // The handle is 8 pixels high and was put at the bottom edge less 8: with contents 300 high it
    // starts at 292 and ends at 300, which leaves nothing for the panel.
    QCOMPARE(splitter.sizes().value(1), 0);
    // The panel is moved out of view rather than drawn at its minimum height of 100 over the other
    // one.
    QVERIFY(!bottom->geometry().intersects(splitter.contentsRect()));
    // The first panel and the handle together fill the whole height.
    QCOMPARE(top->height() + 8, splitter.contentsRect().height());
    // Hiding the first panel hides the handle after it.
    top->hide();
    // The handle follows the panel after the event loop has run, so both checks wait for it.
    QTRY_VERIFY(handle->isHidden());
    top->show();
    QTRY_VERIFY(!handle->isHidden());
    // Collapse from code acts after the event loop turns; a deleted panel is skipped.
    splitter.setCollapsed(bottom, true);
    // Checked right after the call, to show that the collapse is merely queued.
    QVERIFY(!splitter.isCollapsed(bottom));
    QTRY_VERIFY(splitter.isCollapsed(bottom));
    auto* third = new QWidget(&splitter);
    splitter.setCollapsed(third, true);
    delete third;
    // Lets the queued collapse run after its panel has gone. It must notice that and do nothing.
    QTest::qWait(0);
    // An empty splitter inside another has no room; a top-level one may grow.
    TavSplitter outer(Qt::Horizontal);
    // Contains no panel, so it must not take up any space in the outer splitter.
    auto* inner = new TavSplitter(Qt::Vertical, &outer);
    outer.show();
    QTRY_COMPARE(inner->maximumSize(), QSize(0, 0));
    TavSplitter alone(Qt::Horizontal);
    alone.show();
    // A top-level window held at size zero could not be used, so here the limit stays wide open.
    QTRY_VERIFY(alone.maximumWidth() > 10000);
}

void GuiShellTest::clipping_data()
{
    QTest::addColumn<QList<double>>("line");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QList<double>>("clipped");
    // Rectangle 0..10 x 0..10 in every case.
    QTest::newRow("inside") << QList<double>{1, 1, 9, 9} << true << QList<double>{1, 1, 9, 9};
    QTest::newRow("outside one side") << QList<double>{-5, 1, -1, 9} << false << QList<double>{};
    QTest::newRow("inside to outside") << QList<double>{5, 5, 15, 5} << true << QList<double>{5, 5, 10, 5};
    // The ends keep their order: the clipped line starts at the border and still runs inwards.
    QTest::newRow("outside to inside") << QList<double>{15, 5, 5, 5} << true << QList<double>{10, 5, 5, 5};
    // Each end lies beyond a different side, so no single side rules the line out. On it x + y is
    // 21, while the corner has 20, so it passes just outside.
    QTest::newRow("passes a corner") << QList<double>{8, 13, 13, 8} << false << QList<double>{};
    // Both ends are outside and both get cut, although neither lies in the rectangle.
    QTest::newRow("through") << QList<double>{-10, 5, 20, 5} << true << QList<double>{0, 5, 10, 5};
}

void GuiShellTest::clipping()
{
    QFETCH(QList<double>, line);
    QFETCH(bool, visible);
    QFETCH(QList<double>, clipped);
    // Filled with a value no case produces, so it shows whether the function wrote anything.
    double out[4] = {-99, -99, -99, -99};
    QCOMPARE(ClipLineToRect(&out[0], &out[1], &out[2], &out[3], line[0], line[1], line[2], line[3], 0, 0, 10, 10),
             visible);
    if (!visible) {
        // For a line out of view the four results must stay untouched.
        for (double v : out)
            QCOMPARE(v, -99.0);
        // The integer version must come to the same decision.
        QVERIFY(!ClipLineToRectInt(int(line[0]), int(line[1]), int(line[2]), int(line[3]), 0, 0, 10, 10));
        return;
    }
    for (int i = 0; i < 4; ++i)
        QCOMPARE(out[i], clipped[i]);
    // The code is a set of bits, one for each side that the point lies beyond. The point (5, 11)
    // is past the upper end in y alone, which gives 1.
    QCOMPARE(ClipOutCode(5, 11, 0, 0, 10, 10), 1);
    // Too small in both directions, so two bits are set together.
    QCOMPARE(ClipOutCode(-1, -1, 0, 0, 10, 10), 2 | 8);
    // An empty string yields a real copy that has to be freed, while null yields null.
    char* copy = DupString("");
    QVERIFY(copy && copy[0] == 0);
    LSFreeString(copy);
    QVERIFY(!DupString(nullptr));
}

void GuiShellTest::loadWithGroupsFillsTheWindow()
{
    // The example model with two monthly period groups and a commodity group.
    const QString path = dir_.path() + "/groups.sym";
    // The first month holds two weeks and the second one week, so the second tab leads to the
    // third period.
    WriteModelWith(path, "addperiodgroup \"Month 1\" \"Monthly\"\n"
               "addperiodtogroup \"Week 1\" \"Month 1\"\n"
               "addperiodtogroup \"Week 2\" \"Month 1\"\n"
               "addperiodgroup \"Month 2\" \"Monthly\"\n"
               "addperiodtogroup \"Week 3\" \"Month 2\"\n"
               "addcommoditygroup \"Metals\" \"All metals\"\n"
               "addcommoditytogroup \"Steel\" \"Metals\"\n");
    const QByteArray name = path.toUtf8();
    ShellRunGui([&name](QORBQtMainWindow* w) {
        // Stale window state the load must put right.
        w->setSelectionActionsEnabled(true);
        // Proves that the state set up is really the wrong one before the load has to correct it.
        QVERIFY(w->replaceAction->isEnabled());
        {
            // With its signals blocked the action gets its check mark without the slot running, so
            // the window and the model disagree.
            QSignalBlocker block(w->hideUnusedNodesAction);
            w->hideUnusedNodesAction->setChecked(true);
        }
        QCOMPARE(ShellRun(script::kSymLoadFile, {"symloadfile", name.constData()}), 1);
        QVERIFY(!w->replaceAction->isEnabled() && !w->alignColumnAction->isEnabled());
        // The action must show what the new model's display options say.
        QCOMPARE(w->hideUnusedNodesAction->isChecked(), (CurrentModelRoot()->displayOptions & 1u) != 0);
        QVERIFY(!w->hideUnusedNodesAction->isChecked());
        // Only the level holding groups is offered, and the selector shows.
        QStringList levels;
        for (int i = 0; i < w->periodGroupLevelCombo->count(); ++i)
            levels << w->periodGroupLevelCombo->itemText(i);
        QCOMPARE(levels, QStringList({"All", "Monthly", "Edit Period Groups..."}));
        QVERIFY(!w->periodGroupLevelCombo->isHidden() && !w->periodGroupLevelLabel->isHidden());
        // The level's groups become the tabs; a tab makes its group's first period current.
        w->setPeriodGroupLevel(QStringLiteral("Monthly"));
        // Three periods become two tabs, one for each month.
        QCOMPARE(w->periodTabBar->count(), 2);
        QCOMPARE(w->periodTabBar->tabText(0), QStringLiteral("Month 1"));
        QCOMPARE(w->periodTabBar->tabText(1), QStringLiteral("Month 2"));
        w->periodTabBar->setCurrentIndex(1);
        // "Week 3" is the first and only period of "Month 2".
        QCOMPARE(QString::fromUtf8(CurrentModelRoot()->currentPeriod->name), QStringLiteral("Week 3"));
        // The groups' reset refills the selector: only "All" and the edit entry, hidden.
        PeriodGroupManager::instance()->reset();
        QCOMPARE(w->periodGroupLevelCombo->count(), 2);
        QVERIFY(w->periodGroupLevelCombo->isHidden());
        // The reset concerned the period groups alone.
        QVERIFY(CommodityGroupManager::instance()->findGroup(QStringLiteral("Metals")));
    });
    // Returning to the console keeps the model's commodity groups (it may still save them); the
    // window's hooks are gone.
    QVERIFY(CommodityGroupManager::instance()->findGroup(QStringLiteral("Metals")));
    // A hook left behind would call into a window that no longer exists.
    QVERIFY(!PeriodGroupHooks().fillPeriodGroupLevelCombo);
    QVERIFY(!ViewHooks().switchGraphMode && !ViewHooks().viewApplied);
    QCOMPARE(ShellRun(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
    // It is the load of another model that clears the commodity groups.
    QVERIFY(!CommodityGroupManager::instance()->findGroup(QStringLiteral("Metals")));
}

void GuiShellTest::groupTabsFollowTheirFirstPeriod()
{
    // "Late" is a group inside "Month 2": a level's tabs are all the groups below it, at any depth.
    const QString path = dir_.path() + "/nested.sym";
    WriteModelWith(path, "addperiodgroup \"Month 1\" \"Monthly\"\n"
               "addperiodtogroup \"Week 1\" \"Month 1\"\n"
               "addperiodgroup \"Month 2\" \"Monthly\"\n"
               "addperiodtogroup \"Week 2\" \"Month 2\"\n"
               "addperiodtogroup \"Week 3\" \"Month 2\"\n"
               "addperiodgroup \"Late\" \"Month 2\"\n"
               "addperiodtogroup \"Week 3\" \"Late\"\n");
    const QByteArray name = path.toUtf8();
    ShellRunGui([&name](QORBQtMainWindow* w) {
        QCOMPARE(ShellRun(script::kSymLoadFile, {"symloadfile", name.constData()}), 1);
        w->setPeriodGroupLevel(QStringLiteral("Monthly"));
        QStringList tabs;
        for (int i = 0; i < w->periodTabBar->count(); ++i)
            tabs << w->periodTabBar->tabText(i);
        // The nested group follows the group that contains it.
        QCOMPARE(tabs, QStringList({"Month 1", "Month 2", "Late"}));
        // The tab whose group starts with the current period stays current after the rebuild the
        // period change makes.
        struct Case {
            int tab;
            const char* period;
        };
        // The rounds go backwards from the last tab, so each one really changes the tab and the
        // period.
        for (const Case c : {Case{2, "Week 3"}, Case{1, "Week 2"}, Case{0, "Week 1"}}) {
            w->periodTabBar->setCurrentIndex(c.tab);
            // "Week 3" is in both "Month 2" and "Late", but only "Late" starts with it, so its tab
            // is the one that stays current.
            QCOMPARE(QString::fromUtf8(CurrentModelRoot()->currentPeriod->name), QString::fromLatin1(c.period));
            QCOMPARE(w->periodTabBar->currentIndex(), c.tab);
            QCOMPARE(w->periodTabBar->tabText(c.tab), tabs[c.tab]);
        }
        // The period is changed from code this time, and the tab whose group starts with it has to
        // follow.
        MakePeriodCurrent(GetPeriodAt(1));
        QCOMPARE(w->periodTabBar->currentIndex(), 1);
        // A group's tab carries the mark of its first period only.
        Period* third = GetPeriodAt(2);
        third->base.base.flags |= 4u;
        w->fillPeriodTabBar();
        QVERIFY(w->periodTabBar->tabIcon(0).isNull());
        // "Month 2" contains the marked period but starts with "Week 2", so it gets no icon.
        QVERIFY(w->periodTabBar->tabIcon(1).isNull());
        QVERIFY(!w->periodTabBar->tabIcon(2).isNull());
        third->base.base.flags &= ~4u;
        w->fillPeriodTabBar();
        QVERIFY(w->periodTabBar->tabIcon(2).isNull());
        // The choice of level is set back, so that the tabs stand for the periods again.
        w->setPeriodGroupLevel(QStringLiteral("All"));
        QCOMPARE(w->periodTabBar->count(), 3);
    });
    QCOMPARE(ShellRun(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
}

void GuiShellTest::periodTabRefills()
{
    // Many periods: a refill lays the tabs out a few times, not once per tab added.
    const QString path = dir_.path() + "/days.sym";
    QByteArray days;
    // With the three weeks of the example this makes 203 periods.
    for (int i = 1; i <= 200; ++i)
        days += "addperiod <name> \"Day " + QByteArray::number(i) + "\"\n";
    WriteModelWith(path, days.constData());
    const QByteArray name = path.toUtf8();
    // A widget does not own the style set on it, so the counter is declared outside and outlives
    // the window.
    TabSizeCounter counter;
    ShellRunGui([&name, &counter](QORBQtMainWindow* w) {
        QCOMPARE(ShellRun(script::kSymLoadFile, {"symloadfile", name.constData()}), 1);
        PeriodTabBar* bar = w->periodTabBar;
        bar->setStyle(&counter);
        // Watches all cases together. Even where the current tab changes, the bar must not send
        // the signal, as it would be taken for a user's click.
        QSignalSpy changed(bar, &QTabBar::currentChanged);
        Root* root = CurrentModelRoot();
        struct Case {
            const char* what;
            std::function<void()> change;
        };
        // The cases build on each other and must run in this order: the marks set in the second
        // stay until a later case clears them.
        const Case cases[] = {
            {"the tabs as they are", [w] { w->fillPeriodTabBar(); }},
            {"every third period marked",
             [w] {
                 // Marks the periods 0, 3, 6 and so on, which gives a mixture of tabs with and
                 // without an icon.
                 for (uint32_t i = 0; i < CurrentModelRoot()->periodCount; i += 3)
                     GetPeriodAt(i)->base.base.flags |= 4u;
                 w->fillPeriodTabBar();
             }},
            {"a late period made current", [] { MakePeriodCurrent(GetPeriodAt(180)); }},
            {"a period renamed", [] { QVERIFY(RenamePeriodChecked(QStringLiteral("Renamed"), GetPeriodAt(100))); }},
            {"a period deleted", [] { DeletePeriodAndRefresh(GetPeriodAt(190)); }},
            {"a period added after the first",
             [] { QVERIFY(AddPeriodFromDialog(QStringLiteral("Added"), GetPeriodAt(0))); }},
            {"an early period made current, the marks gone",
             [] {
                 // All marks are cleared, so every icon has to disappear in the refill that the
                 // period change brings.
                 for (uint32_t i = 0; i < CurrentModelRoot()->periodCount; ++i)
                     GetPeriodAt(i)->base.base.flags &= ~4u;
                 MakePeriodCurrent(GetPeriodAt(3));
             }},
            {"the bar hidden before", [w] {
                 // The refill must also bring a hidden bar back, which the visibility check below
                 // confirms.
                 w->setPeriodTabBarHidden(true);
                 GetPeriodAt(7)->base.base.flags |= 4u;
                 w->fillPeriodTabBar();
             }},
            {"the bar holding the keyboard focus", [w, bar] {
                 w->activateWindow();
                 // A widget can hold the keyboard focus only in an active window, so the test
                 // waits for that.
                 QVERIFY(QTest::qWaitForWindowActive(w));
                 bar->setFocus();
                 QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(bar));
                 GetPeriodAt(8)->base.base.flags |= 4u;
                 w->fillPeriodTabBar();
                 // The refill may hide the bar for a moment, but it must not lose the focus to
                 // another widget by that.
                 QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(bar));
             }},
        };
        for (const Case& c : cases) {
            // Reset for each case, so the limit below applies to one change.
            counter.count = 0;
            c.change();
            QVERIFY2(bar->isVisible(), c.what);
            QCOMPARE(changed.count(), 0);
            QStringList tabs, periods;
            for (int i = 0; i < bar->count(); ++i) {
                tabs << bar->tabText(i);
                // Without period groups the tab and the period have the same index.
                Period* p = GetPeriodAt(static_cast<uint32_t>(i));
                periods << QString::fromUtf8(p->name);
                // A tab has an icon exactly when its period is marked.
                QVERIFY2(bar->tabIcon(i).isNull() == !(p->base.base.flags & 4u), c.what);
                if (p == root->currentPeriod)
                    QVERIFY2(bar->currentIndex() == i, c.what);
            }
            QCOMPARE(tabs, periods);
            // With so many tabs the bar has to scroll, and the current tab must end up in its
            // visible part.
            QVERIFY2(bar->rect().intersects(bar->tabRect(bar->currentIndex())), c.what);
            // For 203 tabs the limit is 8 * 203 + 32 = 1656 sizes. Laying all tabs out after each
            // one added would take 203 * 204 / 2 = 20706.
            QVERIFY2(counter.count <= 8 * bar->count() + 32, qPrintable(QStringLiteral("%1: %2 tab sizes")
                                                                          .arg(QLatin1String(c.what))
                                                                          .arg(counter.count)));
        }
        // Goes back to the application's style before the counter is destroyed.
        bar->setStyle(nullptr);
    });
    QCOMPARE(ShellRun(script::kSymLoadFile, {"symloadfile", TAV_TESTDATA_DIR "/example.sym"}), 1);
}

void GuiShellTest::viewsSwitchTheModeAndRefresh()
{
    ShellRunGui([](QORBQtMainWindow* w) {
        Root* root = CurrentModelRoot();
        View* view = CreateView(root, "Plan");
        QVERIFY(view);
        struct Case {
            bool mapMode;
            int mode;
            uint32_t options;
        };
        // The other display bits are carried over, so applying the view changes bit 0 alone.
        const uint32_t others = root->displayOptions & ~1u;
        for (const Case c : {Case{true, kGraphModeMap, 1u << 0}, Case{false, kGraphModeFlow, 0u}}) {
            view->isViewInMapMode = c.mapMode ? 1 : 0;
            view->displayOptions = others | c.options;
            {
                // The action is given the opposite state without running its slot, so it can only
                // be right afterwards if applying the view has set it.
                QSignalBlocker block(w->hideUnusedNodesAction);
                w->hideUnusedNodesAction->setChecked(c.options == 0);
            }
            ApplyView(view);
            QCOMPARE(GraphModeManager::instance()->mode, c.mode);
            QCOMPARE(w->hideUnusedNodesAction->isChecked(), c.options != 0);
            QCOMPARE(w->periodTabBar->count(), 3);
        }
        // The delete question is a warning over the window; only Yes confirms.
        for (const char* answer : {"No", "Yes"}) {
            g_seen = Seen{};
            g_answer = [answer](QDialog* d) { ClickButton(d, QString::fromLatin1(answer)); };
            // This only asks. The view survives a Yes, which is why it can be used in both rounds
            // and is deleted further down.
            QCOMPARE(ConfirmDeleteView(view), QByteArray(answer) == "Yes");
            QCOMPARE(g_seen.objectName, QStringLiteral("warning dialog"));
            QCOMPARE(g_seen.buttons, QStringList({"Yes", "No"}));
        }
        DeleteView(root, view);
    });
    // The question belongs to the window and must be unhooked together with it.
    QVERIFY(!ViewHooks().askYesNo);
}

void GuiShellTest::closingReturnsToTheConsole()
{
    // "ui" runs first; closing the window hands control back and the next argument word runs; a
    // second "ui" is refused. The GUI's hooks are gone again.
    const QString out = dir_.path() + "/console.txt";
    // Text still in the buffer has to go to the old target before the redirection.
    std::fflush(stderr);
    // A second descriptor for the real error output, needed to restore it later.
    const int savedErr = dup(2);
    const int file = ::open(out.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(savedErr >= 0 && file >= 0);
    // From here on everything written to descriptor 2 lands in the file, and the extra descriptor
    // can be closed.
    dup2(file, 2);
    ::close(file);
    // A console that reads commands meets the end of its input at once instead of waiting for a
    // user.
    QVERIFY(std::freopen("/dev/null", "r", stdin));
    // Queued now, it runs in the event loop that the "ui" command starts below.
    QTimer::singleShot(0, [] {
        if (MainWindow())
            MainWindow()->close();
    });
    char a0[] = "tav_ui", a1[] = "echo after-gui";
    char* argv[] = {a0, a1, nullptr};
    RunCommandShell(2, argv, true);
    // The window has been opened and closed by now, so this call must only print the refusal.
    RunCommandLine("ui");
    // Flushed before the old target returns, or the last lines would miss the file.
    std::fflush(stderr);
    dup2(savedErr, 2);
    ::close(savedErr);
    // Read after the redirection has ended, so that failures reported below go to the real output
    // again.
    const QString text = ReadFile(out);
    QVERIFY2(text.contains(QStringLiteral("after-gui")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Cannot invoke UI twice.")), qPrintable(text));
    // The mark stays set although the window has gone.
    QVERIFY(IsUiStarted());
    QVERIFY(!MainWindow());
    QVERIFY(!MapWidget::existing());
    // Once the window has closed, asking for the map must not create a new one.
    QVERIFY(!MapWidget::instance());
    QVERIFY(!ConsoleHooks().showUserMessage && !ConsoleHooks().addMenuButton);
    QVERIFY(!PeriodHooks().fillPeriodTabBar && !PeriodHooks().updateWindowTitle);
    // An observer left in the list would be called on the next change of mode, after its window
    // was destroyed.
    QVERIFY(GraphModeManager::instance()->observers.empty());
    // The model is still loaded.
    QVERIFY(CurrentModelRoot() && CurrentModelRoot()->periodCount == 3);
    const QString log = ReadFile(QDir::currentPath() + "/tav.log");
    // The normal way back to the console leaves this line in the log.
    QVERIFY(log.contains(QStringLiteral("ExitCB: back to console")));
}

namespace {
// Runs a step inside the commit, as a refusal's box runs its event loop there.
class StepInCommit : public CommitSafeStyledDelegate {
public:
    std::function<void()> step;

protected:
    // The step runs before the value is written, so whatever it closes is closed in the middle of
    // a commit.
    void writeData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (step)
            step();
        CommitSafeStyledDelegate::writeData(editor, model, index);
    }
};
} // namespace

// A commit in one table whose box's loop closes the editor of another table (a grid filled again
// after the model changed): that editor lives until the commit has returned, then goes.
void GuiShellTest::editorsClosedDuringACommitOutliveIt()
{
    QTableWidget a(1, 1), b(1, 1);
    StepInCommit committing;
    CommitSafeStyledDelegate other;
    a.setItemDelegate(&committing);
    b.setItemDelegate(&other);
    a.setItem(0, 0, new QTableWidgetItem(QStringLiteral("old")));
    b.setItem(0, 0, new QTableWidgetItem(QStringLiteral("b")));
    // A persistent editor opens without a user's click and stays until it is closed explicitly.
    b.openPersistentEditor(b.item(0, 0));
    const QList<QLineEdit*> opened = b.viewport()->findChildren<QLineEdit*>();
    QCOMPARE(opened.size(), 1);
    // Turns null by itself when the widget is destroyed, so it can be asked safely at any time.
    QPointer<QLineEdit> bEditor = opened.first();
    bool keptInside = false;
    committing.step = [&] {
        b.closePersistentEditor(b.item(0, 0));
        // Closing an editor normally leaves its deletion to a later event. Sending those events
        // here forces the moment at which it would be destroyed too early.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        keptInside = !bEditor.isNull();
    };
    QLineEdit aEditor;
    aEditor.setText(QStringLiteral("new"));
    // Starts the commit directly, with an editor that no table opened. The step closes the other
    // table's editor before the value reaches the model.
    committing.setModelData(&aEditor, a.model(), a.model()->index(0, 0));
    QVERIFY(keptInside);
    // The commit itself finished in spite of what happened inside it.
    QCOMPARE(a.item(0, 0)->text(), QStringLiteral("new"));
    // With the commit over, nothing holds the closed editor any more, so this round of events has
    // to delete it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(bEditor.isNull());
}

TAV_QTEST_GROUP_MAIN(GuiShellTest)
#include "gui_shell_test.moc"
