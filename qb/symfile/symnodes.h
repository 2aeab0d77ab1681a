// Node records of the command file: "addnode" creates or changes a node with its own fields,
// position and per-period bucket fields; "deletenode", "renamenode", "nodeposition" and
// "deleteattach"; and the node writers (model lines, copy lines, position and block asset lines).
#pragma once

#include <cstdint>
#include <string>

class SaveFileManager;
struct Root;
struct Node;
struct Graph;
struct Block;
struct Bucket;
struct LoadSave;

// During a load: the bucket of period position k of a node or arc (first: its first bucket), found
// by stepping on from the last one found for it; and the drop of what the bucket lines keep between
// them (the reader does it with its caches and before every other kind of line).
Bucket* SymLoadBucketAt(LoadSave* owner, Bucket* first, uint32_t k);
void SymDropNodeFillState();
struct Attach;
struct Commodity;
// FindAttach, remembering during a load the points of the last commodity an arc line found until
// that drop (node, arc and attach lines create and delete no attach points).
Attach* SymFindAttach(Root* root, Commodity* commodity, uint8_t direction);

// Handler of "addnode". False (the load stops) for a name longer than 255 characters or a node that
// could not be created; true otherwise, warnings included.
bool SymAddNode(Root* root, int wordCount, char** words);
// Applies a line's tags to one node: its own fields, then the bucket of "<period>" or every bucket.
// False when a bucket value was rejected or "<periodIndex>" is used outside an import. The old map
// symbol pairs it takes off the line leave `*wordsLeft` words (when given) for the caller's tag check.
bool SymSetNodeData(Root* root, Node* node, int wordCount, char** words, bool isNew, int* wordsLeft = nullptr);
// SymSetNodeData for a line naming the node another way (through its association record): the node
// leaves the node index while its fields are read, gets `name` back when the line's "<name>" changed it
// and keeps the line's trimmed "<integrationId>", then enters the index under its final key.
bool SymReadNodeLine(Root* root, Node* node, const std::string& name, int wordCount, char** words, bool isNew);
// SymSetNodeData on every node of the class in the graph and in the inner graphs of its Blocks; the
// last node changed, or null when the graph holds no node of the class.
Node* ReplaceInNodesOfClass(Graph* graph, int32_t classId, Root* root, int wordCount, char** words, bool isNew,
                            int* wordsLeft = nullptr);
// The Block's image path with a leading "$VARIABLE" expanded; empty when it has none.
std::string GetBlockImagePath(Block* block);

// Handler of "deleteattach": removes the node's attach points of a commodity and direction. True.
bool SymDeleteAttach(Root* root, int wordCount, char** words);
// Handler of "nodeposition": the node named by "<name>"/"<integrationId>" gets "<x>", "<y>" and any
// field of its class. False for a name over 255 characters or a node the load does not know.
bool SymNodePosition(Root* root, int wordCount, char** words);
// Plain-word handlers; absent optional ids are null. Not-found cases warn; always true.
bool SymDeleteNode(Root* root, char** args);   // name, id
bool SymRenameNode(Root* root, char** args);   // old name, new name, id

// The block-writing switch: while off, SymSaveNode leaves Blocks out (the model writer turns it off
// around its walk over the nodes; the Blocks follow from the expanded-block list). On at start.
void SetSymBlockWriting(bool on);
bool SymBlockWriting();

// One "addnode" line per bucket (the node's fields and position on the first), then the "addattach"
// lines of its attach links unless it is a Block; a Block is left out while the block-writing switch
// is off. Write failures throw SymWriteError.
void SymSaveNode(SaveFileManager* manager, Node* node);
// The compact copy of a node for the selection file: type, fields and the shifted position, then the
// copy attach lines. The selection writer sets the shift first.
void SymWriteNodePlain(SaveFileManager* manager, Node* node);
void SetSymPlainShift(int32_t minX, int32_t minY, double scale);
// "nodePosition" with name, integration id and position. Walk callbacks take the manager as context.
void SymWriteNodePosition(SaveFileManager* manager, Node* node);
// For a Block with buckets: one "addnode" line per bucket with its capital asset settings.
void SymWriteBlockAssetSettings(SaveFileManager* manager, Node* node);
