// The model profile: a statistics record of a model (file, sizes, counts by node class with their
// memory and LP estimates, solver choice and last results), one per profiled model root, with node
// counts the kernel keeps current as nodes enter graphs and are deleted.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct Root;

// Sizes and estimates are 64-bit: a model of real size (tens of thousands of objects over hundreds
// of periods) passes 2^31 bytes.
struct ClassCounts {
    int32_t number = 0;
    int64_t size = 0;        // bytes
    int64_t variables = 0;   // estimated LP variables
    int64_t constraints = 0; // estimated LP constraints
};

class ModelProfile {
public:
    virtual ~ModelProfile() = default;

    // Refills the profile from the current model root.
    void update();
    // Writes the profile; with showBlocks the node counts of every structural and block set follow.
    // The result of the final flush.
    int print(FILE* stream, bool showBlocks) const;

    std::string modelName;
    int64_t modelSize = 0;
    int32_t commodityCount = 0;
    std::string algorithmName;
    std::vector<std::string> heuristics;
    std::string lastSolved;
    double lastSolveTime = 0.0;
    int32_t variableCount = 0;
    int32_t constraintCount = 0;
    int32_t nonZeroCount = 0;
    double totalCost = 0.0;
    double realCost = 0.0;
    double penaltyCost = 0.0;
    int32_t arcCount = 0;
    int32_t nodeCount = 0;
    int32_t periodCount = 0;
    // One row per node class in the order of the node class registry (row 0 is Node), then arcs.
    std::vector<ClassCounts> classCounts;
    std::vector<std::string> blockSetNames;
    std::vector<std::vector<ClassCounts>> blockSetCounts; // one row per node class, number only
    int32_t classCount = 0;
};

class ModelProfileManager {
public:
    virtual ~ModelProfileManager();

    static ModelProfileManager* instance();

    // A new, filled profile for the current root (replacing its earlier one); nothing without a root.
    void createProfile();
    // Deletes the root's profile; nothing for a null root or one without a profile.
    void removeProfile(Root* root);
    // Prints the current root's profile; nothing when it has none.
    void printProfile(FILE* stream, bool showBlocks) const;
    // Nodes of the class in the current root's profile (5: all nodes); a class id that is not a node
    // class reads the arc row. 0 without a root, a profile or a class table.
    int32_t nodeCount(int32_t classId) const;
    // The kernel's count of a node put into a graph (added) or deleted.
    void updateNodeCount(int32_t classId, bool added);
    // True without a root or profile, else when the profile counts no nodes and no arcs.
    bool isModelEmpty() const;
    // Whether the model's graph holds an arc, counted afresh; false without a root or profile.
    bool hasArcs() const;

    // The current root's profile, or null.
    const ModelProfile* currentProfile() const;

private:
    ModelProfileManager() = default;
    ModelProfile* profileOf(Root* root) const;

    std::map<Root*, ModelProfile*> profiles_;
};
