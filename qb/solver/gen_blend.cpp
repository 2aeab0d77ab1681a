// Constraint generators of Blender (several input commodities blended into one output, each input
// held between a minimum and a maximum share of the blend) and Separator (one input split into
// several outputs with the same kind of share limits). Their columns come from the framework's
// cost-and-bounds rules for these nodes.
#include "kernel/classids.h"
#include "solver/gen_families_int.h"

using namespace genfam;

namespace {

// The link bucket of a component (a blender input or a separator output); null for a link without
// buckets.
BlenderLinkBkt* ComponentBucket(AttachLink* link) {
    const int32_t id = link->base.base.classId;
    if (id != ClassBlenderLink && id != ClassSeparatorLink) return nullptr;
    return LinkBucket<BlenderLinkBkt>(link);
}

AttachLink* FirstLinkOfDirection(Node* node, bool input) {
    for (AttachLink* l = node->attachFirst; l; l = NextLink(l))
        if (IsInput(l) == input) return l;
    return nullptr;
}

// The rows of one component link: its flow, and its share of the node's flow between
// Min Parts / TP and Max Parts / TP (with the penalised shortfall and excess where they exist).
void ComponentRows(AttachLink* link, BlenderLinkBkt* b, int32_t* nodeFlow, double totalParts) {
    SetRow(&b->iFlowC, 'E', 0.0);
    AddArcsOnLinkToRow(link, &b->iFlowC, 1.0);
    LPSetCoefficient(&b->iFlowC, &b->iFlowV, -1.0);
    if (b->minParts > 0.0) {
        SetRow(&b->iMinPartsC, 'L', 0.0);
        LPSetCoefficient(&b->iMinPartsC, nodeFlow, b->minParts);
        LPSetCoefficient(&b->iMinPartsC, &b->iFlowV, -totalParts);
        AddExistingColumn(&b->iMinPartsC, &b->iUnderV, -totalParts);
    } else {
        LPDeleteRow(&b->iMinPartsC);
    }
    if (totalParts > b->maxParts) {
        SetRow(&b->iMaxPartsC, 'G', 0.0);
        LPSetCoefficient(&b->iMaxPartsC, nodeFlow, b->maxParts);
        LPSetCoefficient(&b->iMaxPartsC, &b->iFlowV, -totalParts);
        AddExistingColumn(&b->iMaxPartsC, &b->iOverV, totalParts);
    } else {
        LPDeleteRow(&b->iMaxPartsC);
    }
}

// The shared body: components on the `componentsInput` side, the single link on the other side.
// NodeB is BlenderBkt or SeparatorBkt (same LP fields).
template <typename NodeB>
void MixConstraints(GenContext* context, Node* node, bool componentsInput,
                    int (*dropWithoutComponents)(GenContext*, LoadSave*)) {
    auto* nb = CurrentOf<NodeB>(node);
    AttachLink* single = FirstLinkOfDirection(node, !componentsInput);
    if (!FirstLinkOfDirection(node, componentsInput)) {
        dropWithoutComponents(context, reinterpret_cast<LoadSave*>(node));
        if (single) {
            // Nothing to blend or split: the other side is held at zero.
            SetRow(&nb->iConserveC, 'E', 0.0);
            AddArcsOnLinkToRow(single, &nb->iConserveC, 1.0);
        }
        return;
    }
    SetRow(&nb->iFlowC, 'E', 0.0);
    if (componentsInput) AddArcsIntoNodeToRow(node, &nb->iFlowC, 1.0);
    else AddArcsOutOfNodeToRow(node, &nb->iFlowC, 1.0);
    LPSetCoefficient(&nb->iFlowC, &nb->iFlowV, -1.0);
    for (AttachLink* l = node->attachFirst; l; l = NextLink(l)) {
        if (IsInput(l) != componentsInput) continue;
        if (BlenderLinkBkt* b = ComponentBucket(l)) ComponentRows(l, b, &nb->iFlowV, nb->totalParts);
    }
    if (single) {
        SetRow(&nb->iConserveC, 'E', 0.0);
        AddArcsOnLinkToRow(single, &nb->iConserveC, -1.0);
        LPSetCoefficient(&nb->iConserveC, &nb->iFlowV, 1.0);
    } else {
        LPDeleteRow(&nb->iConserveC);
    }
}

int BlenderConstraints(GenContext* context, LoadSave* object) {
    MixConstraints<BlenderBkt>(context, reinterpret_cast<Node*>(object), true, BlenderDropLPEntries);
    return 0;
}

int SeparatorConstraints(GenContext* context, LoadSave* object) {
    MixConstraints<SeparatorBkt>(context, reinterpret_cast<Node*>(object), false, NodeDropLPEntries);
    return 0;
}

}  // namespace

void InstallBlendGenerators() {
    SysDesc* t = LSTable();
    LSSetMethod(t, ClassBlender, SlotGenConstraints, reinterpret_cast<LSMethod>(BlenderConstraints));
    LSSetMethod(t, ClassSeparator, SlotGenConstraints, reinterpret_cast<LSMethod>(SeparatorConstraints));
}
