// The size of a node's box on the network display, worked out without a widget: the arithmetic from
// the font's ascent and descent, the label's text width and a Block's picture, shared by the display's
// geometry and the automatic layout. Also the lookup through which the display tells what it last drew.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/records.h"

// The measures of one node's box: ascent and descent of the display font, the pixel width of the
// label, and the size of the Block's picture when one is shown (imageHeight 0: none).
struct NodeBoxInput {
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t labelWidth = 0;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
};

// The box of a node in pixels at scale 1: label row, picture, the marker columns of its inputs and
// outputs and the top and bottom rows of its reserved links; a compressed node (flag 0x200) keeps the
// label's size.
void ComputeNodeBoxSize(Node* node, const NodeBoxInput& input, int32_t* width, int32_t* height);

// Where one attach point's 9 x 9 marker sits inside the box (top-left corner, pixels at scale 1).
struct NodeAttachOffset {
    AttachLink* link;
    int32_t x;
    int32_t y;
};
// The box as ComputeNodeBoxSize gives it, and the marker place of every attach link in list order
// (a compressed node has all of them in the centre). offsets may be null.
void ComputeNodeBoxLayout(Node* node, const NodeBoxInput& input, int32_t* width, int32_t* height,
                          std::vector<NodeAttachOffset>* offsets);

// The label the box shows: the node's association key when the root shows associations and the node
// has an association record, else its name (never null).
const char* NodeBoxLabel(Node* node);

// The width and height of the box the display last drew for a node; 0 by 0 when the node was not
// drawn or no display registered the lookup.
using DrawnNodeBoxLookup = void (*)(Node* node, int32_t* width, int32_t* height);
void SetDrawnNodeBoxLookup(DrawnNodeBoxLookup lookup);
void DrawnNodeBox(Node* node, int32_t* width, int32_t* height);
