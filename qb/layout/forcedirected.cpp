// The force-directed layout engine: node table, shuffled passes, node steps and the heat rules.
#include "layout/forcedirected.h"

#include <algorithm>
#include <cmath>

namespace {

// Up to this many nodes every pair repels exactly; above it the quadtree answers.
constexpr int kExactNodes = 1000;
// A cell acts through its centre of mass when its side is below kTheta times its distance.
constexpr double kTheta = 0.5;
// Leaves hold up to kLeafNodes nodes; nodes on one spot end in a leaf at kTreeDepth.
constexpr int kLeafNodes = 8;
// Bounds both the recursion in buildCell and the traversal stack in treeRepulsion, which is sized
// from it.
constexpr int kTreeDepth = 48;

}  // namespace

ForceDirectedLayout::ForceDirectedLayout() = default;

ForceDirectedLayout::~ForceDirectedLayout() {
    // The table and the list hold the same pointers, so deletion goes through the list alone and
    // frees each node once.
    for (ForceDirectedNode* n : list_) delete n;
}

ForceDirectedNode* ForceDirectedLayout::addNode(uint32_t key) {
    auto it = table_.find(key);
    if (it != table_.end()) return it->second;
    auto* n = new ForceDirectedNode;
    n->key = key;
    table_.emplace(key, n);
    list_.push_back(n);
    return n;
}

void ForceDirectedLayout::addEdge(uint32_t from, uint32_t to) {
    ForceDirectedNode* a = addNode(from);
    ForceDirectedNode* b = addNode(to);
    // Checking one end is enough: both ends are recorded together, so adding b to a after a to b
    // also stops here.
    if (a->neighbourKeys.count(to) != 0) return;
    a->neighbours.push_back(b);
    a->neighbourKeys.insert(to);
    b->neighbours.push_back(a);
    b->neighbourKeys.insert(from);
}

// Both halves of the multiply-with-carry generator advance together (unsigned 32-bit, wrapping).
void ForceDirectedLayout::step() {
    // The shuffle and the disturbance draw from this one stream, so an added or dropped call
    // shifts all later draws and changes the layout.
    z_ = (z_ & 0xFFFF) * 18000u + (z_ >> 16);
    w_ = (w_ & 0xFFFF) * 30903u + (w_ >> 16);
}

// The box never shrinks during a run, so it also covers places that nodes passed through and left.
void ForceDirectedLayout::widen(double x, double y) {
    if (x < xMin_) xMin_ = x;
    if (y < yMin_) yMin_ = y;
    if (x > xMax_) xMax_ = x;
    if (y > yMax_) yMax_ = y;
}

// Moves one node at once, so nodes later in the same pass are attracted to its new place. With the
// quadtree, repulsion still uses the positions copied when the tree was built.
void ForceDirectedLayout::nodeStep(ForceDirectedNode* v) {
    const int n = static_cast<int>(list_.size());
    // Integer division: 5 neighbours give mass 3. A larger mass strengthens gravity and weakens
    // attraction.
    const int mass = static_cast<int>(v->neighbours.size()) / 2 + 1;
    // Gravity toward the centre of mass.
    double px = (sumX_ / n + (0.0 - v->x)) * (mass * 0.0625);
    double py = (sumY_ / n + (0.0 - v->y)) * (mass * 0.0625);
    // Disturbance: integers from -31 to 32.
    step();
    px += 32 - static_cast<int>(((z_ << 16) + w_) & 63);
    step();
    py += 32 - static_cast<int>(((z_ << 16) + w_) & 63);
    // Repulsion from every other node (128 is the desired edge length).
    if (useTree_) {
        treeRepulsion(v, &px, &py);
    } else {
        for (ForceDirectedNode* u : list_) {
            if (u == v) continue;
            const double dx = v->x - u->x;
            const double dy = v->y - u->y;
            // Nodes on one spot have no direction to push in and would divide by zero; the random
            // disturbance is what can part them.
            if (dx == 0.0 && dy == 0.0) continue;
            const double f = 16384.0 / (dy * dy + dx * dx);
            px += dx * f;
            py += dy * f;
        }
    }
    // Attraction toward the neighbours.
    for (ForceDirectedNode* u : v->neighbours) {
        const double dx = v->x - u->x;
        const double dy = v->y - u->y;
        // With mass 1 this balances the repulsion at distance 128: repulsion is 128 * 16384 /
        // 16384 = 128, attraction 128 * 16384 / 16384 = 128.
        const double f = (dy * dy + dx * dx) / (mass * 16384.0);
        px += 0.0 - dx * f;
        py += 0.0 - dy * f;
    }
    // Move by the node's heat.
    if (px != 0.0 || py != 0.0) {
        // The impulse gives the direction alone; the distance moved equals the heat. Impulse (3,
        // 4) at heat 256 scales by 51.2 to (153.6, 204.8).
        const double scale = v->heat / std::sqrt(py * py + px * px);
        px *= scale;
        py *= scale;
        v->x += px;
        v->y += py;
        sumX_ += px;
        sumY_ += py;
        widen(v->x, v->y);
    }
    // Heat: up when the node keeps its direction, down when it reverses or rotates.
    if (v->impulseX == 0.0 && v->impulseY == 0.0) {
        // No earlier direction to compare with yet, so the heat stays as it is.
        v->impulseX = px;
        v->impulseY = py;
        return;
    }
    const double lengths = std::sqrt(v->impulseX * v->impulseX + v->impulseY * v->impulseY) * std::sqrt(px * px + py * py);
    // A zero new impulse makes this 0 / 0; the resulting NaN fails both comparisons below, leaving
    // just the skew to act on the heat.
    const double b = std::acos((v->impulseX * px + v->impulseY * py) / lengths);
    const double c = std::cos(b);
    const double s = std::sin(b);
    // The threshold is sin 120° ≈ 0.866, so a turn between 60 and 120 degrees counts as rotation.
    if (s >= std::sin(1.57079632675 + 1.0471975511666667 * 0.5)) v->skew += (s < 0 ? -1 : 1) * rotationSensitivity_;
    double heat = v->heat;
    // Applies within 22.5 degrees of straight on or straight back: heat 100 becomes 120 when c is
    // 1 and 80 when c is -1. Truncation leaves heats below 5 unchanged here.
    if (std::fabs(c) >= std::cos(0.785398163375 * 0.5)) heat = heat + std::trunc(heat * 0.2 * c);
    heat = std::trunc((1.0 - std::fabs(v->skew)) * heat);
    if (!(heat <= 256.0)) heat = 256.0;  // also a heat that became undefined
    if (heat < 3.0) heat = 3.0;
    v->heat = static_cast<int32_t>(heat);
    v->impulseX = px;
    v->impulseY = py;
}

// Builds the cell for treeNodes_[lo, hi), reordering that range in place so that a leaf can name
// its nodes by first and count. massX and massY are sums of coordinates, not means; readers divide
// by the count.
int ForceDirectedLayout::buildCell(int lo, int hi, double x0, double y0, double size, int depth) {
    const int index = static_cast<int>(tree_.size());
    // Recursion can reallocate tree_, so the cell is reached through its index afterwards; a
    // reference held across buildCell would dangle.
    tree_.push_back(TreeCell{x0, y0, size, 0.0, 0.0, hi - lo, {-1, -1, -1, -1}, -1});
    if (hi - lo <= kLeafNodes || depth >= kTreeDepth) {
        double mx = 0.0, my = 0.0;
        for (int i = lo; i < hi; ++i) {
            mx += treeX_[treeNodes_[i]];
            my += treeY_[treeNodes_[i]];
            leafOf_[treeNodes_[i]] = index;
        }
        tree_[index].massX = mx;
        tree_[index].massY = my;
        tree_[index].first = lo;
        return index;
    }
    // Quadrants 0..3 (bit 0: right half, bit 1: upper half), each keeping the order of its nodes.
    const double half = size / 2;
    auto quadrant = [&](int k) {
        return (treeX_[k] >= x0 + half ? 1 : 0) | (treeY_[k] >= y0 + half ? 2 : 0);
    };
    int bounds[5] = {lo, lo, lo, lo, lo};
    // All levels share scratch_. That works because the range is fully redistributed before the
    // first child call overwrites it.
    scratch_.assign(treeNodes_.begin() + lo, treeNodes_.begin() + hi);
    int at = lo;
    for (int q = 0; q < 4; ++q) {
        bounds[q] = at;
        for (int k : scratch_)
            if (quadrant(k) == q) treeNodes_[at++] = k;
    }
    bounds[4] = hi;
    double mx = 0.0, my = 0.0;
    for (int q = 0; q < 4; ++q) {
        // Empty quadrants keep child -1, so no cell has count 0 and the division by count in
        // treeRepulsion holds.
        if (bounds[q] == bounds[q + 1]) continue;
        const int child = buildCell(bounds[q], bounds[q + 1], x0 + ((q & 1) != 0 ? half : 0.0),
                                    y0 + ((q & 2) != 0 ? half : 0.0), half, depth + 1);
        tree_[index].child[q] = child;
        mx += tree_[child].massX;
        my += tree_[child].massY;
    }
    tree_[index].massX = mx;
    tree_[index].massY = my;
    return index;
}

void ForceDirectedLayout::buildTree() {
    const int n = static_cast<int>(list_.size());
    treeX_.resize(n);
    treeY_.resize(n);
    treeNodes_.resize(n);
    leafOf_.resize(n);
    double x0 = list_[0]->x, y0 = list_[0]->y, x1 = x0, y1 = y0;
    for (int k = 0; k < n; ++k) {
        const ForceDirectedNode* v = list_[k];
        treeX_[k] = v->x;
        treeY_[k] = v->y;
        // Entries are positions in list_, so the tree is valid only until the next shuffle.
        treeNodes_[k] = k;
        x0 = std::min(x0, v->x);
        y0 = std::min(y0, v->y);
        x1 = std::max(x1, v->x);
        y1 = std::max(y1, v->y);
    }
    tree_.clear();
    // The extra 1.0 keeps the largest coordinate inside the half-open square and the side above
    // zero when all nodes coincide: x from 0 to 10 gives side 11.
    buildCell(0, n, x0, y0, std::max(x1 - x0, y1 - y0) + 1.0, 0);
}

// The same force as between two nodes, from every node of a cell at once when the cell is small
// against its distance (and v outside it), else from its parts; v itself is left out.
void ForceDirectedLayout::treeRepulsion(const ForceDirectedNode* v, double* px, double* py) const {
    // A visit pops one cell and pushes at most four, a net gain of three per level, so 3 * 48 + 1
    // = 145 entries fit in the 200.
    int stack[4 * kTreeDepth + 8];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const int cell = stack[--top];
        const TreeCell& c = tree_[cell];
        if (c.first >= 0 && c.count > kLeafNodes) {
            // A leaf at the depth limit: nodes on one spot, taken as one mass (v left out).
            const bool self = leafOf_[current_] == cell;
            const int count = c.count - (self ? 1 : 0);
            if (count == 0) continue;
            // v has not moved yet in this pass, so its copied coordinates are exactly what the sum
            // contains and can be subtracted.
            const double dx = v->x - (c.massX - (self ? treeX_[current_] : 0.0)) / count;
            const double dy = v->y - (c.massY - (self ? treeY_[current_] : 0.0)) / count;
            const double d2 = dx * dx + dy * dy;
            if (d2 == 0.0) continue;
            const double f = 16384.0 * count / d2;
            *px += dx * f;
            *py += dy * f;
            continue;
        }
        if (c.first >= 0) {
            for (int i = c.first; i < c.first + c.count; ++i) {
                const int k = treeNodes_[i];
                if (k == current_) continue;
                const double dx = v->x - treeX_[k];
                const double dy = v->y - treeY_[k];
                if (dx == 0.0 && dy == 0.0) continue;
                const double f = 16384.0 / (dy * dy + dx * dx);
                *px += dx * f;
                *py += dy * f;
            }
            continue;
        }
        const double dx = v->x - c.massX / c.count;
        const double dy = v->y - c.massY / c.count;
        const double d2 = dx * dx + dy * dy;
        const bool inside = v->x >= c.x0 && v->x < c.x0 + c.size && v->y >= c.y0 && v->y < c.y0 + c.size;
        // Compares squares to avoid a root. A cell of side 60 at distance 130 is taken whole (3600
        // < 4225); at distance 100 it is opened (3600 > 2500).
        if (!inside && d2 > 0.0 && c.size * c.size < kTheta * kTheta * d2) {
            const double f = 16384.0 * c.count / d2;
            *px += dx * f;
            *py += dy * f;
            continue;
        }
        // Pushed in reverse so that quadrant 0 is popped first.
        for (int q = 3; q >= 0; --q)
            if (c.child[q] >= 0) stack[top++] = c.child[q];
    }
}

void ForceDirectedLayout::run() {
    // Fixed seeds give each run the same random sequence.
    z_ = 60909;
    w_ = 362436069;
    const int n = static_cast<int>(list_.size());
    if (n == 0) return;
    rotationSensitivity_ = 1.0 / (2 * n);
    // Inverted limits let the first widen replace them all; boundingBox also reads this xMin_
    // value as "nothing recorded".
    xMin_ = yMin_ = 2147483647.0;
    xMax_ = yMax_ = -2147483648.0;
    sumX_ = sumY_ = 0.0;
    for (ForceDirectedNode* v : list_) {
        sumX_ += v->x;
        sumY_ += v->y;
        v->impulseX = v->impulseY = 0.0;
        v->heat = 256;
        widen(v->x, v->y);
    }
    // A start without width, such as one node or a vertical line, gets a nominal range that later
    // moves can only widen.
    if (xMin_ >= xMax_) {
        xMin_ = -10;
        xMax_ = 10;
    }
    if (yMin_ >= yMax_) {
        yMin_ = -10;
        yMax_ = 10;
    }
    useTree_ = n > kExactNodes;
    passLimit_ = 4 * n;
    passes_ = 0;
    for (;;) {
        // Shuffles with r in 0..i, so i = 3 picks among four places. It must come before
        // buildTree, which stores list positions.
        for (int i = 1; i < n; ++i) {
            step();
            const uint32_t r = ((z_ << 16) + (w_ & 0xFFFF)) % static_cast<uint32_t>(i + 1);
            std::swap(list_[i], list_[r]);
        }
        if (useTree_) buildTree();
        long long heatSum = 0;
        for (int k = 0; k < n; ++k) {
            // treeRepulsion recognises the node itself by this index, so it has to match the node
            // passed to nodeStep.
            current_ = k;
            nodeStep(list_[k]);
            heatSum += list_[k]->heat;
        }
        ++passes_;
        // Rounds down: heats 3, 3, 4, 4 sum to 14 and give 3, which ends the run although two
        // nodes are still above the minimum.
        meanHeat_ = static_cast<int>(heatSum / n);
        if (meanHeat_ <= 3 || passes_ >= passLimit_) break;
    }
}

void ForceDirectedLayout::boundingBox(int* xMin, int* yMin, int* xMax, int* yMax) {
    // Without recorded limits the box is taken from the current positions, or set to zero for an
    // empty layout.
    if (xMin_ == 2147483647.0) {
        if (list_.empty()) {
            xMin_ = yMin_ = xMax_ = yMax_ = 0.0;
        } else {
            for (ForceDirectedNode* v : list_) widen(v->x, v->y);
        }
    }
    *xMin = static_cast<int>(std::trunc(xMin_));
    *yMin = static_cast<int>(std::trunc(yMin_));
    *xMax = static_cast<int>(std::trunc(xMax_));
    *yMax = static_cast<int>(std::trunc(yMax_));
}

void ForceDirectedLayout::nodePosition(uint32_t key, int* x, int* y) {
    // An unknown key yields (0, 0), which the caller cannot tell from a node at the origin.
    auto it = table_.find(key);
    *x = it == table_.end() ? 0 : static_cast<int>(std::trunc(it->second->x));
    *y = it == table_.end() ? 0 : static_cast<int>(std::trunc(it->second->y));
}
