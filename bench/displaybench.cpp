// Benchmark of the network display, offscreen at 1600 x 1000: a model of many Supply -> Demand pairs
// on a grid (generated), or a model file; a model whose nodes all share one place is laid out first,
// as "Layout Model" would. The view is fitted to all nodes, then timed: full repaints (thin and fat
// arcs), and frames of the gestures as the widget receives them (each event followed by the paints it
// schedules): hover moves, a rubber band, node drag outlines, a pan gesture and its release,
// scroll-bar steps and zoom clicks in and out. Then the main window: the model opened through
// File > Open against a console load of it in the same run, and an exit without changes (the window
// closed until the process ends, timed by a parent process that waits for it). Run by hand:
//   displaybench [--model FILE] [--no-gui | --gui-only] [nodes] [frames]
//   (nodes of the grid, default 10000; frames 10; --gui-only leaves the widget rows out)
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <new>
#include <utility>
#include <vector>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "display/gdicons.h"
#include "display/gdisplay.h"
#include "engine/startup.h"
#include "shell/gui/tests/gui_full_start.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "layout/layout.h"
#include "symfile/symroot.h"
#include "analysisui/analysisui.h"
#include "dataeditor/dataeditor.h"
#include "editors/editors.h"
#include "shell/gui/guistart.h"
#include "shell/gui/mainwindow.h"
#include "shell/gui/messagebox.h"
#include "shell/gui/windowcommands.h"
#include "solverui/solverui.h"
#include "tree/modelobjecttree.h"
#include "views/views.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }
Node* NextNode(Node* n) { return reinterpret_cast<Node*>(n->base.base.next); }

void Flush() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, buttons, modifiers);
    QCoreApplication::sendEvent(&w, &e);
}

// Processor time of this thread: on a shared machine steadier than the wall clock.
double CpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

struct Frame {
    double wall = 0, cpu = 0;
};

void Row(const char* what, Frame f) { std::printf("| %s | %.1f | %.1f |\n", what, f.wall * 1000, f.cpu * 1000); }

// The mean time of one frame: the step, then the paints it scheduled.
template <typename Step>
Frame TimeFrames(int frames, Step step) {
    // The view rests first, so the exact drawing that follows a scroll is not counted in a later row.
    QThread::msleep(300);
    Flush();
    if (std::getenv("DISPLAYBENCH_SHOW_CLOCK") != nullptr) {  // to cut a profile (perf -k CLOCK_MONOTONIC) by row
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        std::printf("next row from %ld.%09ld\n", static_cast<long>(t.tv_sec), t.tv_nsec);
    }
    const auto t0 = Clock::now();
    const double c0 = CpuSeconds();
    for (int i = 0; i < frames; ++i) {
        step(i);
        Flush();
    }
    return {Seconds(t0, Clock::now()) / frames, (CpuSeconds() - c0) / frames};
}

bool WriteGrid(const QString& path, int nodes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write("addperiod <name> \"P1\"\naddcommodity <name> \"Steel\"\n");
    const int pairs = nodes / 2, columns = 50;
    for (int i = 0; i < pairs; ++i) {
        const int x = (i % columns) * 400, y = (i / columns) * 60;
        f.write(QStringLiteral("addnode <type> \"Supply\" <name> \"S%1\" <x> %2 <y> %3\n"
                               "addnode <type> \"Demand\" <name> \"D%1\" <x> %4 <y> %3\n"
                               "addattach <node> \"S%1\" <commodity> \"Steel\" <in> False\n"
                               "addattach <node> \"D%1\" <commodity> \"Steel\" <in> True\n"
                               "addarc <commodity> \"Steel\" <from> \"S%1\" <to> \"D%1\" <flow> %5\n")
                    .arg(i)
                    .arg(x)
                    .arg(y)
                    .arg(x + 200)
                    .arg(1 + i % 17)
                    .toUtf8());
    }
    return f.flush();
}

// A pixel with neither a node nor an arc under it, scanning from the bottom-right corner; (-1, -1)
// when every probed pixel is taken.
QPoint EmptyPixel(GDisplayWidget& w) {
    for (int y = w.height() - 2; y > 0; y -= 7)
        for (int x = w.width() - 2; x > 0; x -= 7)
            if (GdTrackNodeUnderPoint(&w.view(), x, y) == nullptr && GdFindArcAt(&w.view(), x, y) == nullptr)
                return {x, y};
    return {-1, -1};
}

// A pixel on a drawn node near a place (the centre by default).
QPoint NodePixel(GDisplayWidget& w, QPoint near = QPoint(-1, -1)) {
    if (near.x() < 0) near = QPoint(w.width() / 2, w.height() / 2);
    for (int r = 0; r < 400; r += 3)
        for (int dx : {-r, r})
            for (int dy : {-r, 0, r}) {
                const QPoint p(near.x() + dx, near.y() + dy);
                if (GdTrackNodeUnderPoint(&w.view(), p.x(), p.y()) != nullptr) return p;
            }
    return {-1, -1};
}

int Run(int id, std::initializer_list<const char*> words) {
    std::vector<char*> argv;
    for (const char* w : words) argv.push_back(const_cast<char*>(w));
    argv.push_back(nullptr);
    return FExecute(id, static_cast<int>(words.size()), argv.data());
}

// File > Open answered with the model; the boxes a load may raise are dismissed.
QString g_openPath;
FileDialogAnswer ChooseModel(QWidget*, const FileDialogRequest&) { return {g_openPath, QStringLiteral("*.sym")}; }
void DismissBox(QDialog* dialog) { dialog->hide(); }

// The exit is timed from the window's close to the end of the process: the bench runs in a child
// whose parent waits for it, so the process's teardown after main (static destructors, the other
// threads, the kernel unmapping the memory) is counted. The child writes the clock and its processor
// time (all threads) at the close into a shared page.
struct ExitMark {
    timespec wall{};       // CLOCK_MONOTONIC at the close
    double cpu = 0;        // processor time of the whole process at the close
    double threadCpu = 0;  // of the GUI thread
    int marked = 0;
};
ExitMark* g_exit = nullptr;
double ProcessCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}
void MarkExit() {
    if (g_exit == nullptr) return;
    clock_gettime(CLOCK_MONOTONIC, &g_exit->wall);
    g_exit->cpu = ProcessCpuSeconds();
    g_exit->threadCpu = CpuSeconds();
    g_exit->marked = 1;
}
// In the child: from the close to the call of exit() (the window torn down, the event loop left).
void PrintExitCall() {
    static bool printed = false;
    if (printed || g_exit == nullptr || !g_exit->marked) return;
    printed = true;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double wall = static_cast<double>(now.tv_sec - g_exit->wall.tv_sec) + (now.tv_nsec - g_exit->wall.tv_nsec) * 1e-9;
    std::printf("| exit: close to the call of exit() (GUI thread) | %.1f | %.1f |\n", wall * 1000,
                (CpuSeconds() - g_exit->threadCpu) * 1000);
    std::fflush(stdout);
}
// In the parent: the child's exit code once it has ended, after the exit row.
int WaitForBench(pid_t child) {
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR) return 1;
    timespec end;
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    if (g_exit->marked) {
        const double wall = static_cast<double>(end.tv_sec - g_exit->wall.tv_sec) + (end.tv_nsec - g_exit->wall.tv_nsec) * 1e-9;
        std::printf("| exit without changes (close to process end; processor: all threads, user + system) | %.1f | %.1f |\n",
                    wall * 1000, (cpu - g_exit->cpu) * 1000);
    }
    std::fflush(stdout);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    std::fprintf(stderr, "displaybench: the bench ended on signal %d\n", WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* model = nullptr;
    bool gui = true, widget = true;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--model") == 0 && i + 1 < argc) model = argv[++i];
        else if (std::strcmp(argv[i], "--no-gui") == 0) gui = false;
        else if (std::strcmp(argv[i], "--gui-only") == 0) widget = false;
        else numbers.push_back(std::atoi(argv[i]));
    }
    const int nodes = numbers.size() > 0 ? numbers[0] : 10000;
    const int frames = std::max(1, numbers.size() > 1 ? numbers[1] : 10);
    if (gui) {
        // Before any thread starts: the parent only waits and times the exit.
        void* page = mmap(nullptr, sizeof(ExitMark), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return 1;
        g_exit = new (page) ExitMark;
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) return 1;
        if (child > 0) return WaitForBench(child);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    setenv("TAV_NO_PANIC_SAVE", "1", 1);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    InitLog((dir.path() + "/tav.log").toUtf8().constData());
    qputenv("HOME", dir.path().toUtf8());  // the GUI's settings files go to the temporary folder
    if (!StartEngineWithEveryGuiLibrary()) return 1;
    QString path = model != nullptr ? QString::fromLocal8Bit(model) : dir.path() + "/grid.sym";
    if (model == nullptr && !WriteGrid(path, nodes)) return 1;
    char cmd[] = "symloadfile";
    QByteArray file = path.toUtf8();
    char* words[] = {cmd, file.data(), nullptr};
    auto t0 = Clock::now();
    if (FExecute(script::kSymLoadFile, 2, words) != 1) {
        std::fprintf(stderr, "displaybench: cannot load %s\n", file.constData());
        return 1;
    }
    const double load = Seconds(t0, Clock::now());
    Root* root = CurrentModelRoot();
    int count = 0, arcs = 0;
    bool onePlace = true;
    for (Node* n = root->topGraph->firstNode; n != nullptr; n = NextNode(n)) {
        ++count;
        for (Arc* a = n->outFirst; a != nullptr; a = a->outNext) ++arcs;
        onePlace = onePlace && n->x == root->topGraph->firstNode->x && n->y == root->topGraph->firstNode->y;
    }
    LoadIcons();
    InstallDrawIconMethods();
    RegisterDisplayEngineHooks();
    SetGdFlowLevelSource([](Arc* arc, double* flow) {
        *flow = reinterpret_cast<ArcBkt*>(arc->currentBucket)->flow;
        return true;
    });
    bool laidOut = false;
    {
        QWidget frame;
        GDisplayWidget w(&frame, "display");
        QScrollBar hbar(Qt::Horizontal, &frame), vbar(Qt::Vertical, &frame);
        w.setGeometry(0, 0, 1600, 1000);
        hbar.setGeometry(0, 1000, 1600, 16);
        vbar.setGeometry(1600, 0, 16, 1000);
        frame.resize(1616, 1016);
        w.setScrollBars(&hbar, &vbar);
        SetDisplayWidget(&w);
        frame.show();
        for (int i = 0; i < 20 && !frame.windowHandle()->isExposed(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        w.setGraph(root->topGraph);
        w.setArcDrawMode(1);
        w.setNodeDrawMode(1);
        double layout = 0;
        if (model != nullptr && onePlace && count > 1) {
            t0 = Clock::now();
            LayoutGraph(root->topGraph);
            layout = Seconds(t0, Clock::now());
        laidOut = true;
            w.computeAllNodeGeometry();
        }
        ScaleModelToFit(w.width(), w.height());
        RestoreViewFromModel();
        t0 = Clock::now();
        GdApplyDisplayFilters(&w.view());
        const double filters = Seconds(t0, Clock::now());
        w.updateScrollBars();
        w.repaint();
        Flush();

        std::printf("model: %s, %d nodes, %d arcs; load %.3f s%s\n", model != nullptr ? model : "grid", count, arcs, load,
                    layout > 0 ? QStringLiteral(", layout %1 s").arg(layout, 0, 'f', 3).toUtf8().constData() : "");
        std::printf("fitted scale %.5f, filters %.3f s\n", w.scale(), filters);
        std::printf("| frame | wall ms | processor ms |\n|---|---|---|\n");

        if (widget) {
            // Full repaints (a model drawing each) with thin, then fat arcs.
            auto thinAndFat = [&](const char* thinRow, const char* fatRow) {
                const Frame thin = TimeFrames(frames, [&](int) { w.repaint(); });
                Row(thinRow, thin);
                root->displayOptions |= GdFatArcs;
                const Frame fat = TimeFrames(frames, [&](int) { w.repaint(); });
                Row(fatRow, fat);
                root->displayOptions &= ~GdFatArcs;
                return std::make_pair(thin, fat);
            };
            const auto [thin, fat] = thinAndFat("full repaint, thin arcs", "full repaint, fat arcs");
            w.repaint();
            // The boxes are measured again after those model drawings, as the next view change
            // would: the rows below show what gestures and selections cost on their own.
            w.updateScrollBars();
            int drawn = 0;
            for (Node* n = root->topGraph->firstNode; n != nullptr; n = NextNode(n)) drawn += (n->base.flags & ObjFlagDrawn) != 0;

            // Hover: moves of a few pixels each across the middle.
            Row("hover move", TimeFrames(frames * 4, [&](int i) {
                    Mouse(w, QEvent::MouseMove, QPoint(200 + i, 500), Qt::NoButton, Qt::NoButton);
                }));

            // Rubber band from an empty pixel towards the centre.
            const QPoint empty = EmptyPixel(w);
            if (empty.x() >= 0) {
                Mouse(w, QEvent::MouseButtonPress, empty, Qt::LeftButton, Qt::LeftButton);
                Row("rubber band move", TimeFrames(frames * 4, [&](int i) {
                        Mouse(w, QEvent::MouseMove, empty - QPoint(5 * (i + 1), 3 * (i + 1)), Qt::NoButton, Qt::LeftButton);
                    }));
                Mouse(w, QEvent::MouseButtonRelease, empty, Qt::LeftButton, Qt::NoButton);
                Flush();
            } else {
                std::printf("| rubber band move | no empty pixel | |\n");
            }

            // Drag outlines of the node under a press near the centre; released where it started.
            const QPoint on = NodePixel(w);
            Node* moved = nullptr;
            for (Node* n = root->topGraph->firstNode; n != nullptr && on.x() >= 0 && moved == nullptr; n = NextNode(n))
                if (GdNodeContainsPoint(w.view(), n, on.x(), on.y())) moved = n;
            if (on.x() >= 0) {
                Mouse(w, QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
                Flush();
                Row("drag outline move", TimeFrames(frames * 4, [&](int i) {
                        Mouse(w, QEvent::MouseMove, on + QPoint(4 * (i % 8), 3 * (i % 8)), Qt::NoButton, Qt::LeftButton);
                    }));
                Mouse(w, QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton);
                Flush();
            }

            // Pan: Ctrl + press, moves (outlines), release (the view moves).
            const QPoint mid(800, 500);
            Mouse(w, QEvent::MouseButtonPress, mid, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
            Row("pan move", TimeFrames(frames, [&](int i) {
                    Mouse(w, QEvent::MouseMove, mid + QPoint(-8 * (i + 1), -5 * (i + 1)), Qt::NoButton, Qt::LeftButton,
                          Qt::ControlModifier);
                }));
            Row("pan release", TimeFrames(1, [&](int) {
                    Mouse(w, QEvent::MouseButtonRelease, mid + QPoint(-8 * frames, -5 * frames), Qt::LeftButton, Qt::NoButton,
                          Qt::ControlModifier);
                }));

            // Scroll-bar steps (the wheel goes the same way), right then down.
            Row("scroll step", TimeFrames(frames * 2, [&](int i) {
                    QScrollBar& bar = i % 2 == 0 ? hbar : vbar;
                    bar.setValue(bar.value() + (i % 4 < 2 ? 1 : -1) * std::max(1, bar.pageStep() / 20));
                }));

            // Zoom clicks at the centre, in and out in turn.
            ScaleModelToFit(w.width(), w.height());
            RestoreViewFromModel();
            Flush();
            Row("zoom click", TimeFrames(frames * 2, [&](int i) {
                    interactionMode = i % 2 == 0 ? 8 : 9;
                    Mouse(w, QEvent::MouseButtonPress, mid, Qt::LeftButton, Qt::LeftButton);
                    Mouse(w, QEvent::MouseButtonRelease, mid, Qt::LeftButton, Qt::NoButton);
                }));
            interactionMode = 0;

            // After the view rows, which then follow no model change; at the fit again.
            ScaleModelToFit(w.width(), w.height());
            RestoreViewFromModel();
            Flush();
            // A model change in a small part of the view, as the engine's hooks report one: the node
            // under the centre moved by a few pixels and back, its old and new places and its arcs damaged.
            if (moved != nullptr) {
                const int32_t step = std::max(1, static_cast<int32_t>(6 / w.scale()));
                auto damage = [&] {
                    GdDamageVisibleNode(&w.view(), moved);
                    for (Arc* a = moved->outFirst; a != nullptr; a = a->outNext) GdDamageVisibleArc(&w.view(), a);
                    for (Arc* a = moved->inFirst; a != nullptr; a = a->inNext) GdDamageVisibleArc(&w.view(), a);
                };
                Row("node moved (model change redraw)", TimeFrames(frames * 2, [&](int i) {
                        damage();
                        moved->x += i % 2 == 0 ? step : -step;
                        damage();
                        w.updateDamageRect();
                        w.emptyDamageRect();
                    }));
            }

            // Selection clicks on two nodes in turn (each deselects the other), then clicks on an
            // empty pixel and on a node in turn (a click on nothing deselects; it looks for an arc
            // under the pointer). The nodes are found again: the rows before moved the view.
            const QPoint first = NodePixel(w), other = NodePixel(w, QPoint(w.width() / 4, w.height() / 3));
            const QPoint nothing = EmptyPixel(w);
            auto click = [&w](QPoint at) {
                Mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
                Mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
            };
            if (first.x() >= 0 && other.x() >= 0) {
                const int known = w.knownDeselects();
                Row("selection click on a node (model change)", TimeFrames(frames * 2, [&](int i) { click(i % 2 == 0 ? other : first); }));
                std::printf("selection clicks that trusted the known selection: %d of %d\n", w.knownDeselects() - known, frames * 2);
                if (nothing.x() >= 0)
                    Row("click on an empty pixel, then on a node", TimeFrames(frames * 2, [&](int i) { click(i % 2 == 0 ? nothing : first); }));
            }

            // At full detail (scale 1, the middle of the model): thin against fat arcs.
            double one = 1.0;
            w.setScale(one);
            w.setOriginX(w.view().extentX / 2);
            w.setOriginY(w.view().extentY / 2);
            const auto [thinDetail, fatDetail] = thinAndFat("full repaint at scale 1, thin arcs", "full repaint at scale 1, fat arcs");
            std::printf("fat/thin at scale 1: %.2f (processor %.2f)\n", fatDetail.wall / thinDetail.wall, fatDetail.cpu / thinDetail.cpu);
            std::printf("drawn nodes at the fit: %d; fat/thin %.2f (processor %.2f)\n", drawn, thin.wall > 0 ? fat.wall / thin.wall : 0.0,
                        thin.cpu > 0 ? fat.cpu / thin.cpu : 0.0);
        }
        SetDisplayWidget(nullptr);
    }
    if (!gui) return 0;
    // A model laid out here is saved so, as a planner's model would, and opened with its places.
    if (laidOut) {
        const QByteArray saved = (dir.path() + "/laid-out.sym").toUtf8();
        if (Run(script::kSymSave, {"symsave", saved.constData()}) != 1 || !QFile::exists(QString::fromUtf8(saved))) {
            std::fprintf(stderr, "displaybench: cannot save %s\n", saved.constData());
            return 1;
        }
        file = saved;
        path = QString::fromUtf8(saved);
        std::printf("the main window opens the laid-out model, saved as %s\n", saved.constData());
    }

    // The main window opens the model again through File > Open; the console load to compare with
    // also replaces a loaded model, in this run.
    t0 = Clock::now();
    double c0 = CpuSeconds();
    if (Run(script::kSymLoadFile, {"symloadfile", file.constData()}) != 1) return 1;
    const Frame console{Seconds(t0, Clock::now()), CpuSeconds() - c0};
    Run(script::kReturnFromUi, {"returnfromui", "n"});
    Run(script::kCopyright, {"copyright", "n"});
    g_openPath = path;
    SetFileDialogRunner(ChooseModel);
    SetDialogRunner(DismissBox);
    QTimer::singleShot(500, &app, [console] {
        QORBQtMainWindow* window = MainWindow();
        if (window == nullptr) return;
        window->setGeometry(0, 0, 1600, 1100);
        Flush();
        // No save prompt on the way (a console load leaves the model unchanged; this is the guard).
        SetModelModified(false);
        const auto t1 = Clock::now();
        const double c1 = CpuSeconds();
        window->slotLoadSym();
        Flush();
        const Frame open{Seconds(t1, Clock::now()), CpuSeconds() - c1};
        Row("console load (a model loaded before)", console);
        Row("GUI open through File > Open (to the first paint)", open);
        std::printf("GUI open / console load %.2f (processor %.2f)\n", open.wall / console.wall, open.cpu / console.cpu);
        std::fflush(stdout);
        if (IsModelModified()) std::printf("the opened model counts as changed: the exit would ask to save\n");
        SetModelModified(false);
        std::fflush(stdout);
        MarkExit();
        if (std::getenv("DISPLAYBENCH_SHOW_CLOCK") != nullptr)
            std::printf("close at %ld.%09ld (CLOCK_MONOTONIC)\n", static_cast<long>(g_exit->wall.tv_sec), g_exit->wall.tv_nsec);
        std::atexit(PrintExitCall);
        window->close();
    });
    StartGUI(1, argv);
    PrintExitCall();
    return 0;
}
