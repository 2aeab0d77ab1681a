// The generators of the node families beyond supply, demand and stock: their installation into
// the class table, and the storage cover pass that GenerateMatrix runs after the constraint passes.
#pragma once

#include "kernel/ls.h"

struct GenContext;

// Installs methods 6, 7 (and 9 where a family has its own) of machines, crews, tools, monitors,
// routing nodes, blenders and separators, batches, promotions, storage and storage cover. Called
// after the framework's own bodies are installed. Idempotent.
void InstallNodeFamilyGenerators();

// The cover rows and cover column bounds of a StorageCover node, for every period; nothing for
// other nodes and nodes without attach links. Returns 0.
int CoverConstraintsPass(GenContext* context, LoadSave* node);
// The same as a node-walk callback (context: the GenContext).
int CallCoverConstraintsPass(void* context, void* node);

// The effective minimum run length of a batch bucket: 0 when "Minimum Run Length" is not above 0
// or the bucket is relaxed; otherwise the run length rounded up to whole batches where "Batch
// Size" gives them.
double EffectiveMinRunLength(const void* batchBucket);
