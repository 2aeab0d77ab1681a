// Sets: named groups of model objects of five kinds (link, structural, block, mask and type sets),
// their skip-list member lists ordered by object serial number, membership with tombstones for
// deleted members, the walks over a set's members, the name index, and the "CAM Set" texts of
// blocks held by structural sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/records.h"

// Accepted by the lookups only: matches every kind.
constexpr int32_t AnySetKind = 5;

// callback(context, object); the set walks do not use its result.
using SetWalkFn = int (*)(void* context, void* object);

// ---- Member list (link and structural sets, and a block set's list of the sets holding its block).
// One search at a time: the search path and the level register are process-wide.

// True when the object is in the member list; leaves the search path set for the object.
bool FindSetElement(Set* set, LoadSave* object);
// Inserts a node for the object at a drawn level; false when it is there already.
bool InsertSetElement(Set* set, LoadSave* object);
// Removes and releases the object's node; false when it is not there. Neither changes the
// object's membership count.
bool RemoveSetElement(Set* set, LoadSave* object);
// Drops every node from the given one on whose member is deleted, up to the first live one, which
// it returns (null at the end). The last list to drop a deleted member releases it.
LoadSave* SkipDeletedMembers(Set* set, LoadSave* node);
void PurgeDeletedMembers(Set* set);
// Every set of the root's set list and view list.
void PurgeAllSets(Root* root);
// Restores ascending order of a member list that is out of order (counts unchanged).
void RebuildSetIndex(Set* set);
// Every set and view of the current model root.
void RebuildAllSetIndexes();

// The level-0 successor of a member-list node and the member it holds.
LoadSave* SetNodeNext(LoadSave* node);
LoadSave* SetNodeMember(LoadSave* node);

// ---- Membership.
bool AddToSet(Set* set, LoadSave* object);
void RemoveFromSet(Set* set, LoadSave* object);
bool SetContains(Set* set, LoadSave* object);
bool SetHasArc(Root* root, Set* set);
bool SetHasNode(Root* root, Set* set);
bool IsSetEmpty(Root* root, Set* set);
int32_t CountSetMembers(Root* root, Set* set);
// The members in the order a walk meets them.
std::vector<LoadSave*> SetMembersInOrder(Root* root, Set* set);
// The members of a link set a command remakes under its own name ("-Found", "Risk Name: ...") as
// they stood before. The set is saved with the model as its members: a remake that leaves it with
// other members marks the model modified (one without members, or none, leaves nothing in the file).
struct LinkSetBefore {
    std::vector<LoadSave*> members;
};
LinkSetBefore LookAtLinkSet(Root* root, const char* name);
void MarkModelIfLinkSetChanged(Root* root, const char* name, const LinkSetBefore& before);

// ---- Walks. graph is searched for block, mask and type sets (normally the root's top graph). A
// callback may remove the member it is given from the set being walked.
void ForEachSetMember(Graph* graph, Set* set, SetWalkFn callback, void* context);
// Each per-period bucket the set stands for.
void ForEachSetBucket(Graph* graph, Set* set, SetWalkFn callback, void* context);
// Each object (not bucket) the set stands for.
void ForEachSetMemberOwner(Graph* graph, Set* set, SetWalkFn callback, void* context);
// Each member and, for blocks, everything inside them.
void ForEachSetMemberDeep(Graph* graph, Set* set, SetWalkFn callback, void* context);

// ---- Creation, lookup and changes. All need a root; the name index is built on first use. A name
// holding a double quote is taken in the form the model file keeps (KeptName): a"b is the set a'b.

// argument: the first member (link and structural sets, may be 0), the Block (block set), the
// mask (mask set) or the class id (type set). Null when any set has the name already.
Set* CreateSet(Root* root, const char* name, int32_t kind, intptr_t argument);
// kind AnySetKind accepts every kind; null for a null name or a set of another kind.
Set* FindSetByName(Root* root, const char* name, int32_t kind);
Set* FindSelectedSet(Root* root, int32_t kind);
Set* FindTypeSet(Root* root, int32_t classId);
bool IsSetNameFree(Root* root, const char* name);
// "_selectedLast_" and "_markedLast_", the sets that keep the selection and the marks.
bool IsSelectionSnapshotSet(const Set* set);
// Empties the set and deletes it; a set other sets still hold stays as a tombstone.
void DeleteSet(Root* root, Set* set);
// The link set a command fills itself under its own name ("-Found", "-Corrected", "Risk Name: ..."),
// made anew: an earlier link set of that name is deleted first. A set of another kind that bears the
// name (a block's set, a structural set a user or a model file named so) is left alone and the result
// is null: deleting it would lose the block's own data at the next save.
Set* RemakeLinkSet(Root* root, const char* name);
// Takes the set out of the root's set list and name index, members and all, so that no lookup or
// walk of the root finds it until AttachSet links it back; a set of the name made meanwhile must
// be gone again by then.
void DetachSet(Root* root, Set* set);
void AttachSet(Root* root, Set* set);
// Why RemakeLinkSet (or a lookup of such a set) found the name taken, for the user.
std::string SetNameTakenText(const char* name);
// True when a set of a kind other than LinkSet bears the name.
bool IsSetNameTakenByOtherKind(Root* root, const char* name);
void ClearSet(Root* root, Set* set);
// The caller checks that the new name is free.
void RenameSet(Root* root, Set* set, const char* newName);
// Gives the block's BlockSet, or the structural set of an open block that keeps it, the block's
// name.
void SyncBlockSetName(Root* root, Block* block);
// Purges deleted members from every set and frees the root's name index (the root's destruction
// calls it; the next lookup rebuilds the index).
void DropSetIndex(Root* root);
// Puts the block into every structural set its own BlockSet lists.
void AddBlockToMemberSets(Block* block);

// ---- The working selection (ObjFlag 0x400 on buckets).
void StoreSelectionInSet(Root* root, Set* set);
void CopySetMembers(Root* root, Set* target, Set* source);
// operation 0 union, 1 intersection, 2 symmetric difference, 3 StoreSelectionInSet.
void CombineSelectionWithSet(Root* root, Set* set, int32_t operation);

// ---- "CAM Set" texts of the blocks held by structural sets (the current root's when none given).
void ResetCamSetNames(Root* root);
void UpdateCamSetNames(Root* root);
void ResetCamSetNames();
void UpdateCamSetNames();
// The untranslated title of the set's category: "User Sets", "Structural Sets", "Block Sets",
// "Visual Sets" or "Class Sets" (empty for a deleted set).
const char* GetSetCategoryName(const Set* set);
// The translated "Not in a Set" (UTF-8).
const char* NotInASetText();

// The solver's capital-asset data of the structural sets, registered at engine start (the solver
// builds on the kernel). Null: the step is left out.
struct SetServiceHooks {
    // CreateCamDataForSets: per-period data for the listed structural sets of the current root lacking it.
    void (*createCamDataForSets)() = nullptr;
    // Closes the capital asset management options without storing: deleting a set and every change
    // of the blocks' "CAM Set" names change what it shows.
    void (*closeCamOptionsDialog)() = nullptr;
};
SetServiceHooks& SetHooks();
