// ForceDirectedLayout: the spring engine. Every node moves under gravity toward the centre of mass,
// repulsion from every other node, attraction toward its neighbours and a small disturbance; its own
// heat bounds its step and cools when it oscillates or rotates. The disturbance comes from a
// multiply-with-carry generator reseeded at every run, so a run depends only on the order in which
// nodes and edges were added. Sizes play no part; edges are undirected. Above kExactNodes nodes the
// repulsion of far groups of nodes comes from their centre of mass (Barnes-Hut, on the positions at
// the start of each pass), so a pass costs n log n instead of n squared.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

struct ForceDirectedNode {
    double x = 0.0;
    double y = 0.0;
    double impulseX = 0.0;
    double impulseY = 0.0;
    std::vector<ForceDirectedNode*> neighbours;  // one entry per edge end
    std::set<uint32_t> neighbourKeys;             // keys already joined, so a pair is joined once
    uint32_t key = 0;
    int32_t heat = 256;
    double skew = 0.0;
};

class ForceDirectedLayout {
public:
    ForceDirectedLayout();
    ~ForceDirectedLayout();
    ForceDirectedLayout(const ForceDirectedLayout&) = delete;
    ForceDirectedLayout& operator=(const ForceDirectedLayout&) = delete;

    // The key's record, made at (0, 0) when new.
    ForceDirectedNode* addNode(uint32_t key);
    // Joins the two keys once, whichever way round they come.
    void addEdge(uint32_t from, uint32_t to);
    void run();
    // The smallest box that held every position taken during the run (computed from the current
    // positions when no run happened); (0, 0, 0, 0) without nodes.
    void boundingBox(int* xMin, int* yMin, int* xMax, int* yMax);
    // (0, 0) for a key never added.
    void nodePosition(uint32_t key, int* x, int* y);

    // Passes of the last run and the node list in its last shuffled order (tests).
    int passes() const { return passes_; }
    const std::vector<ForceDirectedNode*>& nodes() const { return list_; }

private:
    void step();
    void nodeStep(ForceDirectedNode* v);
    void widen(double x, double y);
    // Large graphs: repulsion through a quadtree of the positions at the start of each pass.
    void buildTree();
    void treeRepulsion(const ForceDirectedNode* v, double* px, double* py) const;
    int current_ = 0;  // place in list_ of the node stepping now
    bool useTree_ = false;
    struct TreeCell {
        double x0, y0, size;     // square of the cell
        double massX, massY;     // sum of the positions of its nodes
        int count;
        int child[4];            // -1 when absent
        int first;               // leaf: its nodes at treeNodes_[first .. first + count), else -1
    };
    int buildCell(int lo, int hi, double x0, double y0, double size, int depth);
    std::vector<TreeCell> tree_;
    std::vector<int> treeNodes_;                    // indices into treeX_ and treeY_
    std::vector<double> treeX_, treeY_;             // positions at the start of the pass
    std::vector<int> leafOf_;                       // the leaf of each index
    std::vector<int> scratch_;

    std::map<uint32_t, ForceDirectedNode*> table_;
    std::vector<ForceDirectedNode*> list_;
    double sumX_ = 0.0;
    double sumY_ = 0.0;
    double rotationSensitivity_ = 0.0;
    int passLimit_ = 0;
    int meanHeat_ = 0;
    int passes_ = 0;
    uint32_t z_ = 0;
    uint32_t w_ = 0;
    double xMin_ = 2147483647.0;
    double yMin_ = 2147483647.0;
    double xMax_ = -2147483648.0;
    double yMax_ = -2147483648.0;
};
