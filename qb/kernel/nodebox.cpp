// Box arithmetic of a node of the network display and the drawn-box lookup.
#include "kernel/nodebox.h"

#include <algorithm>
#include <string>

#include "kernel/associations.h"
#include "kernel/attach.h"
#include "kernel/classids.h"
#include "kernel/modelroot.h"

namespace {

// The root's "<ShowAssociations>" display option.
constexpr uint32_t kShowAssociationsFlag = 0x2000;

DrawnNodeBoxLookup g_drawnLookup = nullptr;

}  // namespace

// An association key is kept in a static string, so its pointer holds only until the next call
// that returns a key; copy it to keep it longer.
const char* NodeBoxLabel(Node* node) {
    Root* root = CurrentModelRoot();
    if (node->mapping != nullptr && root != nullptr && (root->displayOptions & kShowAssociationsFlag) != 0) {
        static std::string key;
        key = GetNodeAssociationKey(node);
        return key.c_str();
    }
    return node->name != nullptr ? node->name : "";
}

// Works out the size first and the marker places from it. With ascent 10, descent 3 and label
// width 40 the box starts as 64 by 21, before picture, columns and rows are added.
void ComputeNodeBoxLayout(Node* node, const NodeBoxInput& in, int32_t* width, int32_t* height,
                          std::vector<NodeAttachOffset>* offsets) {
    int32_t w = in.labelWidth + in.ascent + in.descent + 11;
    int32_t h = in.ascent + in.descent + 8;
    const int32_t classId = node->base.base.base.classId;
    // A picture 80 wide and 40 high turns 64 by 21 into 85 by 60; a narrower picture leaves the
    // label's width.
    if (classId == ClassBlock && in.imageHeight > 0) {
        h += in.imageHeight - 1;
        if (w <= in.imageWidth + 5) w = in.imageWidth + 5;
    }
    if (offsets != nullptr) offsets->clear();
    auto next = [](AttachLink* l) { return reinterpret_cast<AttachLink*>(l->base.next); };
    // Leaves before columns and rows are counted, but after the picture, so a compressed Block
    // keeps room for it.
    if ((node->base.flags & ObjFlagCompressed) != 0) {
        if (offsets != nullptr)
            for (auto* l = node->attachFirst; l != nullptr; l = next(l))
                offsets->push_back({l, (w - 9) / 2, (h - 9) / 2});
        *width = w;
        *height = h;
        return;
    }
    int32_t nIn = 0, nOut = 0;
    for (auto* l = node->attachFirst; l != nullptr; l = next(l)) {
        // A link without an attach point adds to neither count.
        if (l->attach == nullptr) continue;
        if (l->attach->direction == AttachInput) ++nIn;
        else ++nOut;
    }
    const bool bottomRow = IsReservedResourceKind(node);
    const bool topRow = IsBatchOrPromotionKind(node);
    // One link of each reserved row is taken out of its column's count, so a node with no other
    // link on that side gets no marker column there.
    if (bottomRow && nOut >= 1) --nOut;
    if (topRow && nIn >= 1) --nIn;
    if (nIn != 0) w += 9;
    if (nOut != 0) w += 9;
    // Each marker takes 9 pixels and a gap of 3, less the gap after the last: four markers need
    // 45.
    h = std::max(h, std::max(nIn, nOut) * 12 - 3);
    if (offsets != nullptr) {
        // The running heights of the two marker columns: one marker sits in the middle, several
        // spread from the top edge to the bottom edge.
        double inY = nIn == 1 ? static_cast<double>((h - 9) / 2) : 0.0;
        // With h 60 and three inputs the step is 33 / 2 + 9 = 25.5, so the tops are 0, 25.5 and 51
        // and the last marker ends exactly at 60.
        const double inStep = nIn > 1 ? static_cast<double>(h - 9 * nIn) / (nIn - 1) + 9 : 0.0;
        double outY = nOut == 1 ? (h - 9) * 0.5 : 0.0;
        const double outStep = nOut > 1 ? static_cast<double>(h - 9 * nOut) / (nOut - 1) + 9 : 0.0;
        // The columns start below the top row, whose 9 pixels are not yet part of h.
        const int32_t shift = topRow ? 9 : 0;
        for (auto* l = node->attachFirst; l != nullptr; l = next(l)) {
            const bool input = l->attach != nullptr && l->attach->direction == AttachInput;
            if (l->base.base.classId == ClassSALink) {
                // Reserved links sit in the top (input) or bottom (output) row.
                int32_t x = 0;
                switch (classId) {
                case ClassMachine: case ClassMachineDelta: case ClassCrew: case ClassTool:
                    x = static_cast<int32_t>(w - 18 - outY);
                    break;
                case ClassBatch: x = static_cast<int32_t>(outY + 9); break;
                case ClassPromotion: x = static_cast<int32_t>(inY + 9); break;
                case ClassStorage: case ClassStorageDemand: case ClassStorageCover: case ClassStorageCoverLocal:
                case ClassControllerSingle: case ClassController:
                    x = (w - 9) / 2;
                    break;
                default: break;
                }
                // Here h is still the height without the rows, so a reserved output starts where
                // the bottom row is added. Skipping the rest keeps the running heights for the
                // column markers.
                offsets->push_back({l, x, input ? 0 : h});
                continue;
            }
            if (input) {
                // Adding 0.5 rounds to the nearest pixel, so 25.5 becomes 26.
                offsets->push_back({l, 0, static_cast<int32_t>(inY + 0.5) + shift});
                if (nIn > 1) inY += inStep;
            } else {
                offsets->push_back({l, w - 9, static_cast<int32_t>(outY + 0.5) + shift});
                if (nOut > 1) outY += outStep;
            }
        }
    }
    // Added last, so that the spacing above uses the height without the rows, and outside the
    // offsets branch, so that the size is the same with or without them.
    if (bottomRow) h += 9;
    if (topRow) h += 9;
    *width = w;
    *height = h;
}

void ComputeNodeBoxSize(Node* node, const NodeBoxInput& in, int32_t* width, int32_t* height) {
    ComputeNodeBoxLayout(node, in, width, height, nullptr);
}

void SetDrawnNodeBoxLookup(DrawnNodeBoxLookup lookup) { g_drawnLookup = lookup; }

// The zeros are written first, so a null node, a missing lookup or one that writes nothing gives 0
// by 0.
void DrawnNodeBox(Node* node, int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    if (g_drawnLookup != nullptr && node != nullptr) g_drawnLookup(node, width, height);
}
