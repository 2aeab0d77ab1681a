// Box arithmetic of a node of the network display and the drawn-box lookup.
#include "kernel/nodebox.h"

#include <algorithm>
#include <string>

#include "kernel/associations.h"
#include "kernel/attach.h"
#include "kernel/classids.h"
#include "kernel/modelroot.h"

namespace {

constexpr uint32_t kCompressedFlag = 0x200;
// The root's "<ShowAssociations>" display option.
constexpr uint32_t kShowAssociationsFlag = 0x2000;

DrawnNodeBoxLookup g_drawnLookup = nullptr;

}  // namespace

const char* NodeBoxLabel(Node* node) {
    Root* root = CurrentModelRoot();
    if (node->mapping != nullptr && root != nullptr && (root->displayOptions & kShowAssociationsFlag) != 0) {
        static std::string key;
        key = GetNodeAssociationKey(node);
        return key.c_str();
    }
    return node->name != nullptr ? node->name : "";
}

void ComputeNodeBoxSize(Node* node, const NodeBoxInput& in, int32_t* width, int32_t* height) {
    int32_t w = in.labelWidth + in.ascent + in.descent + 11;
    int32_t h = in.ascent + in.descent + 8;
    if (node->base.base.base.classId == ClassBlock && in.imageHeight > 0) {
        h += in.imageHeight - 1;
        if (w <= in.imageWidth + 5) w = in.imageWidth + 5;
    }
    if ((node->base.flags & kCompressedFlag) == 0) {
        int32_t nIn = 0, nOut = 0;
        for (auto* l = node->attachFirst; l != nullptr; l = reinterpret_cast<AttachLink*>(l->base.next)) {
            if (l->attach == nullptr) continue;
            if (l->attach->direction == AttachInput) ++nIn;
            else ++nOut;
        }
        const bool bottomRow = IsReservedResourceKind(node);
        const bool topRow = IsBatchOrPromotionKind(node);
        if (bottomRow && nOut >= 1) --nOut;
        if (topRow && nIn >= 1) --nIn;
        if (nIn != 0) w += 9;
        if (nOut != 0) w += 9;
        h = std::max(h, std::max(nIn, nOut) * 12 - 3);
        if (bottomRow) h += 9;
        if (topRow) h += 9;
    }
    *width = w;
    *height = h;
}

void SetDrawnNodeBoxLookup(DrawnNodeBoxLookup lookup) { g_drawnLookup = lookup; }

void DrawnNodeBox(Node* node, int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    if (g_drawnLookup != nullptr && node != nullptr) g_drawnLookup(node, width, height);
}
