// Benchmark of the layered layout against Graphviz dot: tiered supply networks (suppliers, plants,
// depots, customers; edges mostly between neighbouring tiers, some skipping a tier) from a fixed seed,
// laid out by our layered engine and by "dot -Tplain" on the same graph written as DOT, with the wall
// time of each and the edge crossings of both drawings counted by one counter. dot is a peer the
// benchmark calls when it is installed (Debian: apt-get install graphviz), never a product dependency.
//
// Usage: layoutbench [--force] [--repeats N] [--dot-limit SECONDS] [nodes...]   (default 500 2000 10000; dot is stopped after
// the limit, default 600 s; a limit of 0 leaves dot out). With --force the force-directed engine is
// measured instead, on the same graphs. The engine's processor times are the least of N runs (3).
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "layout/forcedirected.h"
#include "layout/layered.h"
#include "layout/layered_int.h"

namespace {

struct Graph {
    std::vector<std::string> names;
    std::vector<int> width, height;  // pixels (points for dot)
    std::vector<std::pair<int, int>> edges;
};

// Suppliers 20 %, plants 10 %, depots 20 %, customers 50 %. Every node but a supplier is fed from the
// tier before it; one edge in ten skips a tier.
Graph MakeTiers(int n, uint32_t seed) {
    std::mt19937 random(seed);
    const int counts[4] = {n / 5, n / 10, n / 5, n - n / 5 - n / 10 - n / 5};
    const char* prefix[4] = {"S", "P", "D", "C"};
    Graph g;
    std::vector<int> first(5, 0);
    for (int t = 0; t < 4; ++t) {
        first[t] = static_cast<int>(g.names.size());
        for (int i = 0; i < counts[t]; ++i) {
            std::string name = prefix[t] + std::to_string(i + 1);
            g.names.push_back(name);
            // The fixed console metrics: 10 per character + ascent + descent + 11, one marker column
            // on each side but a supplier's and a customer's, 12 high.
            g.width.push_back(static_cast<int>(name.size()) * 10 + 15 + (t == 0 || t == 3 ? 9 : 18));
            g.height.push_back(12);
        }
    }
    first[4] = static_cast<int>(g.names.size());
    auto pick = [&](int tier) { return first[tier] + static_cast<int>(random() % counts[tier]); };
    std::map<std::pair<int, int>, bool> seen;
    auto add = [&](int a, int b) {
        if (seen.emplace(std::make_pair(a, b), true).second) g.edges.push_back({a, b});
    };
    for (int t = 1; t < 4; ++t)
        for (int i = first[t]; i < first[t + 1]; ++i) {
            const int feeds = 1 + static_cast<int>(random() % 2);
            for (int k = 0; k < feeds; ++k) {
                const bool skip = t >= 2 && random() % 10 == 0;
                add(pick(skip ? t - 2 : t - 1), i);
            }
        }
    // Sources without a customer would stand alone: each supplier ships to one plant at least.
    for (int i = first[0]; i < first[1]; ++i) add(i, pick(1));
    return g;
}

using Point = std::pair<double, double>;
using Polyline = std::vector<Point>;

struct Segment {
    Point a, b;
    int edge;
    double xmin, xmax, ymin, ymax;
};

double Cross(const Point& o, const Point& p, const Point& q) {
    return (p.first - o.first) * (q.second - o.second) - (p.second - o.second) * (q.first - o.first);
}

// Pairs of segments of different edges that cross properly (each strictly on both sides of the other).
long long CountCrossings(const std::vector<Polyline>& edges) {
    std::vector<Segment> segs;
    for (size_t e = 0; e < edges.size(); ++e)
        for (size_t i = 0; i + 1 < edges[e].size(); ++i) {
            const Point& a = edges[e][i];
            const Point& b = edges[e][i + 1];
            segs.push_back({a, b, static_cast<int>(e), std::min(a.first, b.first), std::max(a.first, b.first),
                            std::min(a.second, b.second), std::max(a.second, b.second)});
        }
    std::sort(segs.begin(), segs.end(), [](const Segment& s, const Segment& t) { return s.xmin < t.xmin; });
    long long crossings = 0;
    for (size_t i = 0; i < segs.size(); ++i)
        for (size_t j = i + 1; j < segs.size() && segs[j].xmin <= segs[i].xmax; ++j) {
            const Segment& s = segs[i];
            const Segment& t = segs[j];
            if (s.edge == t.edge || t.ymin > s.ymax || s.ymin > t.ymax) continue;
            const double d1 = Cross(s.a, s.b, t.a), d2 = Cross(s.a, s.b, t.b);
            const double d3 = Cross(t.a, t.b, s.a), d4 = Cross(t.a, t.b, s.b);
            if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) ++crossings;
        }
    return crossings;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Our layered engine; each edge as the polyline through its dummies, in the turned output frame.
std::vector<Polyline> RunOurs(const Graph& g, double* seconds) {
    const auto start = std::chrono::steady_clock::now();
    LayeredLayout layout(1);
    for (size_t i = 0; i < g.names.size(); ++i) layout.addNode(static_cast<uint32_t>(i + 1), g.width[i], g.height[i]);
    for (auto [a, b] : g.edges)
        if (!layout.findEdge(a + 1, b + 1)) layout.addEdge(a + 1, b + 1);
    layout.run();
    int x0, y0, right, y1;
    layout.boundingBox(&x0, &y0, &right, &y1);
    *seconds = Seconds(start);
    // A digest of every node's place, so two builds can be compared on the same graph.
    uint64_t digest = 1469598103934665603ull;
    for (size_t i = 0; i < g.names.size(); ++i) {
        int x, y;
        layout.nodePosition(static_cast<uint32_t>(i + 1), &x, &y);
        digest = (digest ^ static_cast<uint32_t>(x)) * 1099511628211ull;
        digest = (digest ^ static_cast<uint32_t>(y)) * 1099511628211ull;
    }
    // How far the edges lean: the mean of |dx| over every edge piece (real ends and dummies) across
    // the layers, in units of the mean node height, the smaller the straighter.
    double lean = 0, pieces = 0, heights = 0;
    for (size_t i = 0; i < g.names.size(); ++i) heights += g.height[i];
    for (LayeredNode* v = layout.firstNode(); v != nullptr; v = v->next)
        for (LayeredEdge* e = v->firstOut; e != nullptr; e = e->outNext, ++pieces) lean += std::abs(v->x - e->to->x);
    std::fprintf(stderr, "%zu nodes: positions digest %016llx, mean lean %.2f\n", g.names.size(),
                 static_cast<unsigned long long>(digest), pieces == 0 ? 0.0 : lean / pieces / (heights / g.names.size()));
    // How far each layer spreads: its extent along the layer over the room its nodes need packed
    // edge to edge (real nodes' sizes plus 2 per dummy); the worst layer. A compact drawing stays
    // within a few units of 1.
    {
        std::map<int, std::pair<int, int>> extent;
        std::map<int, double> need;
        for (LayeredNode* v = layout.firstNode(); v != nullptr; v = v->next) {
            auto it = extent.try_emplace(v->layer, v->x - v->width / 2, v->x + v->width / 2).first;
            it->second.first = std::min(it->second.first, v->x - v->width / 2);
            it->second.second = std::max(it->second.second, v->x + v->width / 2);
            need[v->layer] += std::max(v->width, 2);
        }
        double worst = 0, widest = 0;
        int lo = 0, hi = 0;
        bool first = true;
        for (auto& [layer, e] : extent) {
            worst = std::max(worst, (e.second - e.first) / need[layer]);
            widest = std::max(widest, need[layer]);
            lo = first ? e.first : std::min(lo, e.first);
            hi = first ? e.second : std::max(hi, e.second);
            first = false;
        }
        std::fprintf(stderr, "%zu nodes: %zu layers, drawing %.2f times the widest packed layer, worst layer %.2f times its own\n",
                     g.names.size(), extent.size(), (hi - lo) / widest, worst);
    }
    auto at = [right](const LayeredNode* n) { return Point(right - n->y, n->x); };
    std::vector<Polyline> out;
    for (size_t i = 0; i < g.names.size(); ++i) {
        LayeredNode* v = layout.nodeOfKey(static_cast<uint32_t>(i + 1));
        for (LayeredEdge* e = v->firstOut; e != nullptr; e = e->outNext) {
            Polyline line{at(v)};
            LayeredNode* n = e->to;
            while (n->dummy) {
                line.push_back(at(n));
                n = n->firstOut->to;
            }
            line.push_back(at(n));
            out.push_back(line);
        }
    }
    return out;
}

// Processor time of this process (the machine is shared: wall time of one run varies widely).
double CpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The engine's processor time to the end of each stage, each from a fresh engine on the same graph
// and the least of `repeats` runs: layering, layering + ordering, the whole run. out[0..2] are the
// stage times (the differences), out[3] the whole run.
void StageTimes(const Graph& g, int repeats, double out[4]) {
    const LayeredPhase phases[3] = {LayeredPhase::Layering, LayeredPhase::Ordering, LayeredPhase::All};
    double best[3];
    for (int p = 0; p < 3; ++p) {
        best[p] = 1e300;
        for (int r = 0; r < repeats; ++r) {
            const double start = CpuSeconds();
            LayeredLayout layout(1);
            for (size_t i = 0; i < g.names.size(); ++i) layout.addNode(static_cast<uint32_t>(i + 1), g.width[i], g.height[i]);
            for (auto [a, b] : g.edges)
                if (!layout.findEdge(a + 1, b + 1)) layout.addEdge(a + 1, b + 1);
            layout.run(phases[p]);
            best[p] = std::min(best[p], CpuSeconds() - start);
        }
    }
    out[0] = best[0];
    out[1] = std::max(0.0, best[1] - best[0]);
    out[2] = std::max(0.0, best[2] - best[1]);
    out[3] = best[2];
}

// The force-directed engine on the same graph (edges undirected, sizes unused): processor time,
// passes, and the mean edge length over the mean distance between two nodes (how much the springs
// pulled neighbours together; about 1 for a drawing that ignores the edges).
void RunForce(const Graph& g, double* seconds, int* passes, double* pull) {
    const double start = CpuSeconds();
    ForceDirectedLayout spring;
    for (size_t i = 0; i < g.names.size(); ++i) spring.addNode(static_cast<uint32_t>(i + 1));
    for (auto [a, b] : g.edges) spring.addEdge(a + 1, b + 1);
    spring.run();
    *seconds = CpuSeconds() - start;
    *passes = spring.passes();
    auto at = [&](int i) {
        int x, y;
        spring.nodePosition(static_cast<uint32_t>(i + 1), &x, &y);
        return Point(x, y);
    };
    auto distance = [](const Point& p, const Point& q) { return std::hypot(p.first - q.first, p.second - q.second); };
    double edges = 0, pairs = 0;
    for (auto [a, b] : g.edges) edges += distance(at(a), at(b));
    std::mt19937 random(7);
    const int n = static_cast<int>(g.names.size());
    for (int k = 0; k < 10000; ++k) pairs += distance(at(static_cast<int>(random() % n)), at(static_cast<int>(random() % n)));
    *pull = g.edges.empty() || pairs == 0 ? 0.0 : (edges / g.edges.size()) / (pairs / 10000);
}

// dot's drawing, or nothing when it fails or runs past the limit (its time is then the limit).
std::vector<Polyline> RunDot(const QString& dot, const Graph& g, const QString& dir, int n, int limitSeconds,
                             double* seconds, bool* timedOut) {
    const QString path = dir + QString("/tiers_%1.dot").arg(n);
    {
        std::ofstream f(path.toStdString());
        f << "digraph tiers {\n  rankdir=LR;\n  node [shape=box, fixedsize=true];\n";
        for (size_t i = 0; i < g.names.size(); ++i)
            f << "  \"" << g.names[i] << "\" [width=" << g.width[i] / 72.0 << ", height=" << g.height[i] / 72.0 << "];\n";
        for (auto [a, b] : g.edges) f << "  \"" << g.names[a] << "\" -> \"" << g.names[b] << "\";\n";
        f << "}\n";
    }
    QProcess process;
    const auto start = std::chrono::steady_clock::now();
    process.start(dot, QStringList{"-Tplain", path});
    *timedOut = !process.waitForFinished(limitSeconds * 1000);
    *seconds = Seconds(start);
    std::vector<Polyline> out;
    if (*timedOut) {
        process.kill();
        process.waitForFinished(-1);
        return out;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "dot failed: %s\n", process.readAllStandardError().constData());
        return out;
    }
    std::istringstream text(process.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(text, line);) {
        std::istringstream words(line);
        std::string kind, tail, head;
        words >> kind;
        if (kind != "edge") continue;
        int count = 0;
        words >> tail >> head >> count;
        Polyline poly;
        for (int i = 0; i < count; ++i) {
            double x, y;
            words >> x >> y;
            poly.push_back({x, y});
        }
        out.push_back(poly);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    int dotLimit = 600;
    bool force = false;
    int repeats = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--force") force = true;
        else if (std::string(argv[i]) == "--repeats" && i + 1 < argc) repeats = std::max(1, std::atoi(argv[++i]));
        else if (std::string(argv[i]) == "--dot-limit" && i + 1 < argc) dotLimit = std::atoi(argv[++i]);
        else sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) sizes = {500, 2000, 10000};
    const QString dot = dotLimit > 0 ? QStandardPaths::findExecutable("dot") : QString();
    if (dot.isEmpty() && dotLimit > 0)
        std::printf("dot (Graphviz) is not installed; install it to compare (Debian: apt-get install graphviz).\n"
                    "Only our engine is measured.\n\n");
    if (force) {
        std::printf("| nodes | edges | force-directed CPU | passes | edge length / mean distance |\n|---|---|---|---|---|\n");
        for (int n : sizes) {
            const Graph g = MakeTiers(n, 55);
            double seconds = 0, pull = 0;
            int passes = 0;
            RunForce(g, &seconds, &passes, &pull);
            std::printf("| %d | %zu | %.3f s | %d | %.3f |\n", n, g.edges.size(), seconds, passes, pull);
            std::fflush(stdout);
        }
        return 0;
    }
    QTemporaryDir dir;
    std::printf("| nodes | edges | our wall time | our CPU (least of %d) | layering | ordering | coordinates | dot wall time "
                "| our crossings | dot crossings |\n|---|---|---|---|---|---|---|---|---|---|\n", repeats);
    for (int n : sizes) {
        const Graph g = MakeTiers(n, 55);
        double ours = 0, theirs = 0, stages[4];
        const long long ourCrossings = CountCrossings(RunOurs(g, &ours));
        StageTimes(g, repeats, stages);
        std::fprintf(stderr, "%d nodes: our engine %.3f s, %lld crossings%s\n", n, ours, ourCrossings,
                     dot.isEmpty() ? "" : "; dot runs");
        std::string dotTime = "-", dotCrossings = "-";
        if (!dot.isEmpty()) {
            bool timedOut = false;
            const std::vector<Polyline> drawing = RunDot(dot, g, dir.path(), n, dotLimit, &theirs, &timedOut);
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, timedOut ? "> %.0f s (stopped)" : "%.3f s", theirs);
            dotTime = buffer;
            if (!timedOut) dotCrossings = std::to_string(CountCrossings(drawing));
        }
        std::printf("| %d | %zu | %.3f s | %.3f s | %.3f s | %.3f s | %.3f s | %s | %lld | %s |\n", n, g.edges.size(), ours,
                    stages[3], stages[0], stages[1], stages[2], dotTime.c_str(), ourCrossings, dotCrossings.c_str());
        std::fflush(stdout);
    }
    return 0;
}
