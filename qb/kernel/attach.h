// Attach points and node kinds: the model's attach records and their name index, the attach links
// of nodes added and removed by the node kind rules, and the reserved and allocation attach points.
#pragma once

#include <string>

#include "kernel/records.h"

enum AttachDirection : uint8_t { AttachOutput = 0, AttachInput = 1 };

// The attach's composed name: "Name(Id).In" or "Name.In" (direction words translated except for
// reserved commodities).
std::string ComposeAttachName(const Commodity* commodity, uint8_t direction);

Attach* CreateAttach(Root* root, Commodity* commodity, uint8_t direction);
Attach* FindAttach(Root* root, Commodity* commodity, uint8_t direction);
// Removes the attach and every node's links to it, then frees it.
void DeleteAttach(Root* root, Attach* attach);
// Builds the root's attach index from its attach list when it does not exist.
void EnsureAttachIndex(Root* root);

AttachLink* FindNodeAttachLink(Node* node, Attach* attach);
// The attach order of a node's links (inputs first, then by composed name as unsigned bytes); the
// comparison of SortLinkList and InsertLinkSorted over attach links.
int CompareAttachOrder(const void* a, const void* b);
// A new link of the class, inserted in the node's attach order (inputs first, then by name).
AttachLink* AddNodeAttachLink(Node* node, Attach* attach, int32_t linkClass);
// Adds an attach to a node by its kind's rule: the link of the attach, or null (nothing added)
// when the rule refuses it.
AttachLink* AddAllocationAttachPoint(Node* node, Attach* attach);
// Deletes one link with its arcs and the companions its node kind ties to it.
void NodeAttachLinkDel(Graph* graph, Node* node, AttachLink* link);
// False when the node has no link to the attach; otherwise deletes every such link.
bool RemoveNodeAttachPoints(Graph* graph, Node* node, Attach* attach);
bool IsAttachUsedByArcs(Node* node, Attach* attach);
bool HasValidAttachPoints(Node* node);
bool IsCommodityAllowedForNode(Node* node, Attach* attach);
bool IsReservedResourceKind(Node* node);   // kinds 5, 9, 11: an extra output
bool IsBatchOrPromotionKind(Node* node);   // kinds 10, 12: an extra input
bool IsMultiAnyType(Node* node);

// Services of later subsystems the link deletion calls through registered functions. Null: the
// step is left out.
struct AttachServiceHooks {
    // DeleteQueryOfObj then DeleteArc: closes the arc's queries and deletes it.
    void (*deleteArc)(Graph* graph, Arc* arc) = nullptr;
    // DeleteNode: deletes a node left without a commodity.
    void (*deleteNode)(Graph* graph, Node* node) = nullptr;
    // CommodityListData::addCommodity: the interface's row of a new commodity (an allocation
    // commodity, or one the command-file reader made).
    void (*commodityCreated)(Commodity* commodity) = nullptr;
    // The commodity groups' entries follow a rename or deletion the command-file reader made (id
    // null or empty when the commodity has none).
    void (*commodityRenamed)(const char* oldName, const char* newName, const char* id) = nullptr;
    void (*commodityDeleted)(const char* name, const char* id) = nullptr;
};
AttachServiceHooks& AttachHooks();
