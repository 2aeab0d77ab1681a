// The force-directed layout engine: node table, shuffled passes, node steps and the heat rules.
#include "layout/forcedirected.h"

#include <cmath>

ForceDirectedLayout::ForceDirectedLayout() = default;

ForceDirectedLayout::~ForceDirectedLayout() {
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
    if (a->neighbourKeys.count(to) != 0) return;
    a->neighbours.push_back(b);
    a->neighbourKeys.insert(to);
    b->neighbours.push_back(a);
    b->neighbourKeys.insert(from);
}

// Both halves of the multiply-with-carry generator advance together (unsigned 32-bit, wrapping).
void ForceDirectedLayout::step() {
    z_ = (z_ & 0xFFFF) * 18000u + (z_ >> 16);
    w_ = (w_ & 0xFFFF) * 30903u + (w_ >> 16);
}

void ForceDirectedLayout::widen(double x, double y) {
    if (x < xMin_) xMin_ = x;
    if (y < yMin_) yMin_ = y;
    if (x > xMax_) xMax_ = x;
    if (y > yMax_) yMax_ = y;
}

void ForceDirectedLayout::nodeStep(ForceDirectedNode* v) {
    const int n = static_cast<int>(list_.size());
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
    for (ForceDirectedNode* u : list_) {
        if (u == v) continue;
        const double dx = v->x - u->x;
        const double dy = v->y - u->y;
        if (dx == 0.0 && dy == 0.0) continue;
        const double f = 16384.0 / (dy * dy + dx * dx);
        px += dx * f;
        py += dy * f;
    }
    // Attraction toward the neighbours.
    for (ForceDirectedNode* u : v->neighbours) {
        const double dx = v->x - u->x;
        const double dy = v->y - u->y;
        const double f = (dy * dy + dx * dx) / (mass * 16384.0);
        px += 0.0 - dx * f;
        py += 0.0 - dy * f;
    }
    // Move by the node's heat.
    if (px != 0.0 || py != 0.0) {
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
        v->impulseX = px;
        v->impulseY = py;
        return;
    }
    const double lengths = std::sqrt(v->impulseX * v->impulseX + v->impulseY * v->impulseY) * std::sqrt(px * px + py * py);
    const double b = std::acos((v->impulseX * px + v->impulseY * py) / lengths);
    const double c = std::cos(b);
    const double s = std::sin(b);
    if (s >= std::sin(1.57079632675 + 1.0471975511666667 * 0.5)) v->skew += (s < 0 ? -1 : 1) * rotationSensitivity_;
    double heat = v->heat;
    if (std::fabs(c) >= std::cos(0.785398163375 * 0.5)) heat = heat + std::trunc(heat * 0.2 * c);
    heat = std::trunc((1.0 - std::fabs(v->skew)) * heat);
    if (!(heat <= 256.0)) heat = 256.0;  // also a heat that became undefined
    if (heat < 3.0) heat = 3.0;
    v->heat = static_cast<int32_t>(heat);
    v->impulseX = px;
    v->impulseY = py;
}

void ForceDirectedLayout::run() {
    z_ = 60909;
    w_ = 362436069;
    const int n = static_cast<int>(list_.size());
    if (n == 0) return;
    rotationSensitivity_ = 1.0 / (2 * n);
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
    if (xMin_ >= xMax_) {
        xMin_ = -10;
        xMax_ = 10;
    }
    if (yMin_ >= yMax_) {
        yMin_ = -10;
        yMax_ = 10;
    }
    passLimit_ = 4 * n;
    passes_ = 0;
    for (;;) {
        for (int i = 1; i < n; ++i) {
            step();
            const uint32_t r = ((z_ << 16) + (w_ & 0xFFFF)) % static_cast<uint32_t>(i + 1);
            std::swap(list_[i], list_[r]);
        }
        long long heatSum = 0;
        for (ForceDirectedNode* v : list_) {
            nodeStep(v);
            heatSum += v->heat;
        }
        ++passes_;
        meanHeat_ = static_cast<int>(heatSum / n);
        if (meanHeat_ <= 3 || passes_ >= passLimit_) break;
    }
}

void ForceDirectedLayout::boundingBox(int* xMin, int* yMin, int* xMax, int* yMax) {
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
    auto it = table_.find(key);
    *x = it == table_.end() ? 0 : static_cast<int>(std::trunc(it->second->x));
    *y = it == table_.end() ? 0 : static_cast<int>(std::trunc(it->second->y));
}
