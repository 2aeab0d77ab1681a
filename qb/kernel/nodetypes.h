// The 24 node types and the classes and codes the rest of the system keys on: the class of their
// per-period records (slot 12), of their attach links (slot 15) and their node kind code (slot 16).
#pragma once

#include <cstdint>

#include "kernel/classids.h"

// Node kind codes: decide the attach-point rules and reserved commodities of a node type.
enum NodeKind : int32_t {
    NodeKindProcess = 0,      // Process, Block
    NodeKindDemand = 1,       // Demand, Monitor
    NodeKindSupply = 2,
    NodeKindTransit = 3,      // Working, Replicator, Stock, Delay
    NodeKindController = 4,   // Controller, Limiter
    NodeKindControllerSingle = 5,
    NodeKindStorage = 9,      // Storage and its subtypes
    NodeKindBatch = 10,
    NodeKindResource = 11,    // Machine, MachineDelta, Crew, Tool
    NodeKindPromotion = 12,
    NodeKindBlender = 13,
    NodeKindSeparator = 14,
};

struct NodeTypeInfo {
    int32_t classId;
    int32_t parentId;
    int32_t bucketClass;
    int32_t attachLinkClass;
    int32_t nodeKind;
};

constexpr int NodeTypeCount = 24;
extern const NodeTypeInfo NodeTypeTable[NodeTypeCount];

// The row of a node type, null for any other class id.
const NodeTypeInfo* FindNodeType(int32_t classId);
