// Node records of the command file: "addnode" creates or changes a node with its own fields,
// position and per-period bucket fields.
#pragma once

struct Root;
struct Node;

// Handler of "addnode". False (the load stops) for a name longer than 255 characters or a node that
// could not be created; true otherwise, warnings included.
bool SymAddNode(Root* root, int wordCount, char** words);
// Applies a line's tags to one node: its own fields, then the bucket of "<period>" or every bucket.
// False when "<periodIndex>" is used outside an import.
bool SymSetNodeData(Root* root, Node* node, int wordCount, char** words, bool isNew);
