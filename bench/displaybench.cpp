// Benchmark of the network display: a model of many Supply -> Demand pairs on a grid, loaded from a
// generated command file, repainted whole (thin arcs, then fat arcs) with every node on screen, and
// the display filters applied. Run by hand, offscreen: displaybench [nodes repaints].
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "console/log.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "display/gdicons.h"
#include "display/gdisplay.h"
#include "kernel/modelroot.h"
#include "kernel/noderecords.h"
#include "engine/startup.h"
#include "symfile/symroot.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double TimeRepaints(GDisplayWidget& w, int repaints) {
    const auto t0 = Clock::now();
    for (int i = 0; i < repaints; ++i) w.repaint();
    return Seconds(t0, Clock::now()) / repaints;
}

}  // namespace

int main(int argc, char** argv) {
    const int nodes = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int repaints = argc > 2 ? std::atoi(argv[2]) : 10;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    setenv("TAV_NO_PANIC_SAVE", "1", 1);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    InitLog((dir.path() + "/tav.log").toUtf8().constData());
    if (InitModelEngine() != 1) return 1;
    const QString path = dir.path() + "/grid.sym";
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write("addperiod <name> \"P1\"\naddcommodity <name> \"Steel\"\n");
        const int pairs = nodes / 2, columns = 50;
        for (int i = 0; i < pairs; ++i) {
            const int x = (i % columns) * 400, y = (i / columns) * 60;
            f.write(QStringLiteral("addnode <type> \"Supply\" <name> \"S%1\" <x> %2 <y> %3\n"
                                   "addnode <type> \"Demand\" <name> \"D%1\" <x> %4 <y> %3\n"
                                   "addattach <node> \"S%1\" <commodity> \"Steel\" <in> False\n"
                                   "addattach <node> \"D%1\" <commodity> \"Steel\" <in> True\n"
                                   "addarc <commodity> \"Steel\" <from> \"S%1\" <to> \"D%1\" <flow> %5\n")
                        .arg(i).arg(x).arg(y).arg(x + 200).arg(1 + i % 17)
                        .toUtf8());
        }
    }
    char cmd[] = "symloadfile";
    QByteArray file = path.toUtf8();
    char* words[] = {cmd, file.data(), nullptr};
    if (FExecute(script::kSymLoadFile, 2, words) != 1) return 1;
    LoadIcons();
    InstallDrawIconMethods();
    RegisterDisplayEngineHooks();
    SetGdFlowLevelSource([](Arc* arc, double* flow) {
        *flow = reinterpret_cast<ArcBkt*>(arc->currentBucket)->flow;
        return true;
    });
    GDisplayWidget w(nullptr, "display");
    w.resize(1600, 1000);
    SetDisplayWidget(&w);
    w.show();
    for (int i = 0; i < 20 && !w.windowHandle()->isExposed(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    Root* root = CurrentModelRoot();
    w.setGraph(root->topGraph);
    w.setArcDrawMode(1);
    w.setNodeDrawMode(1);
    ScaleModelToFit(w.width(), w.height());
    RestoreViewFromModel();
    auto t0 = Clock::now();
    GdApplyDisplayFilters(&w.view());
    const double filters = Seconds(t0, Clock::now());
    w.repaint();  // scroll state, first geometry
    const double thin = TimeRepaints(w, repaints);
    root->displayOptions |= GdFatArcs;
    const double fat = TimeRepaints(w, repaints);
    int drawn = 0;
    for (Node* n = root->topGraph->firstNode; n != nullptr; n = reinterpret_cast<Node*>(n->base.base.next))
        drawn += (n->base.flags & ObjFlagDrawn) != 0;
    std::printf("drawn nodes %d\n", drawn);
    std::printf("nodes %d, scale %.4f: filters %.3f s, full repaint %.3f s (thin arcs), %.3f s (fat arcs)\n",
                nodes, w.scale(), filters, thin, fat);
    SetDisplayWidget(nullptr);
    return 0;
}
