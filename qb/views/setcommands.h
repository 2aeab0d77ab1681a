// The commands on one model set from the set dialog, the set browser and the model tree (block,
// unblock, uncover) and the five categories under which the set dialog lists sets.
#pragma once

#include <cstdint>

#include <QtCore/QString>

class QWidget;

struct Set;
struct Block;
struct LoadSave;

// Categories: 0 Visual (mask sets), 1 User (link sets), 2 Structural, 3 Block, 4 Class (type sets).
using SetCategory = int32_t;

// Bits of a category's operation mask.
constexpr uint32_t kSetOpUncover = 0x1;
constexpr uint32_t kSetOpBlock = 0x2;
constexpr uint32_t kSetOpUnblock = 0x4;

struct SetCategoryRow {
    SetCategory category;
    const char* title;  // untranslated
    uint32_t operations;
};
// In the set dialog's order: User, Visual, Structural, Block, Class.
extern const SetCategoryRow SetCategoryTable[5];

SetCategory GetSetCategory(const Set* set);
// The set kind of the category; AnySetKind for a number outside the table.
int32_t SetKindOfCategory(SetCategory category);
bool SetCategoryAllows(SetCategory category, uint32_t operation);

// Blocks the set: its recorded display blocks again and, unless it is a block set, a new block
// named after the set holding its nodes.
void BlockSetCB(Set* set);
// Opens the block set's block and every block around it (asking first when there are any).
void UnblockSetCB(Set* set);
// Opens every block that hides a member and makes the members the selection.
void UncoverSetCB(Set* set);

using UnblockOperation = void (*)(Set* set, Block* block);
// Runs the operation at once for a top-level block; asks "OK to unblock:" listing the enclosing blocks
// otherwise.
void ConfirmAndUnblock(UnblockOperation operation, Set* set, Block* block);
// The set windows' question: an information box titled "TAV Question" with Yes and No over the
// parent; true for Yes. Without a main window nobody can answer: logged, and No.
bool AskTavQuestion(QWidget* parent, const QString& text, bool yesIsDefault);
void UnblockBlockCB(Set* set, Block* block);
// Set walk callbacks (context: unused / the target set).
int UncoverMemberCB(void* context, void* member);
int AddBucketOwnerToSetCB(void* target, void* member);
