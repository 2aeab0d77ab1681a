// Automatic placement of the model's nodes: the automatic layout (LayoutGraph, LayoutNetwork), which
// hands one graph level at a time to the force-directed or the layered engine and scales the result
// into a square of world coordinates, and the flow arrangement (FormatBlockContents, ArrangeByFlow),
// which puts the nodes of one graph in columns by their distance from the sinks. Both write the nodes'
// integer positions and leave the repaint to their caller; neither uses Qt.
#pragma once

#include <cstdint>

#include "kernel/records.h"

// The display font's measures as the layout needs them. Without a display (console runs) the fixed
// metrics apply: ascent = descent = 2 and 10 pixels per character.
struct LayoutFontMetrics {
    int32_t ascent = 2;
    int32_t descent = 2;
    // Pixel width of a UTF-8 label; null: 10 per byte.
    int32_t (*textWidth)(void* context, const char* label) = nullptr;
    // The size of the picture a Block shows; null or false: no picture, and a Block with an "Image"
    // gets the fixed height ascent + descent + 55.
    bool (*blockImageSize)(void* context, Node* block, int32_t* width, int32_t* height) = nullptr;
    void* context = nullptr;
};

// The network display registers the metrics of its font (from the root's "Font Index" when it has no
// widget yet); null restores the fixed metrics.
using LayoutFontMetricsProvider = bool (*)(Root* root, LayoutFontMetrics* metrics);
void SetLayoutFontMetricsProvider(LayoutFontMetricsProvider provider);

// The box size a node gets from its label and icon with the metrics, without touching the node.
void GdComputeNodeSizeForLayout(const LayoutFontMetrics& metrics, Node* node, int32_t* width, int32_t* height);

// Lays out a graph of the current model and, level by level, the inner graphs of its Blocks (by the
// root's LayoutType: 0 layered, 1 force-directed on top and layered below, 2 force-directed); with the
// root's LayoutBlock flag the display blocks are rebuilt first.
void LayoutGraph(Graph* graph);
// One level at depth (0 for the top call): the engine's positions scaled into a square of side
// trunc(134217727 / 10^depth), then every Block's inner graph one level deeper.
void LayoutNetwork(Graph* graph, const LayoutFontMetrics& metrics, int depth);

// ArrangeByFlow(graph, centre) with centre unless the graph is the current model's top graph.
void FormatBlockContents(Graph* graph);
// Columns of pitch trunc(C * 1500) / D from the sinks (right) leftwards, rows of 1000 inside a column;
// nodes on or upstream of a cycle keep their positions. With centre the drawing is centred on the
// origin. Blocks' inner graphs are not touched.
void ArrangeByFlow(Graph* graph, bool centre);
