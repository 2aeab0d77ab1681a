// Basis capture into the model: after a solve the final simplex basis is stored bucket by bucket
// as the bucket's LP status text (one character '0'..'3' per LP index entry, in table order), so
// that the next solve of the model can start from it.
#pragma once

struct Bucket;
struct LoadSave;
struct Root;

// Reads the basis of the loaded problem and stores it in every bucket of every node (attach links
// included) and arc. When the solver cannot report a basis nothing is stored. True when a stored
// text changed (the texts are saved with the model).
bool CaptureSolverBasis(Root* root);
// The texts of one object's buckets and, for a node, of its attach links' buckets; and of one
// bucket. Only meaningful during CaptureSolverBasis (they read its status arrays).
void StoreObjectBasis(LoadSave* object);
void StoreBucketBasis(Bucket* bucket);
