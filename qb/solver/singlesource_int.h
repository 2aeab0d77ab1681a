// The single-source data the three single-sourcing phases share: the ranges of consecutive periods
// of a Block that must keep one source, their candidate sources with the arc buckets that carry
// each source's flow, and the steps that install and record a choice of sources.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/noderecords.h"
#include "kernel/records.h"

namespace ss {

// One candidate source of a range.
struct SSSource {
    Node* node = nullptr;               // the source node
    Bucket* nodeBucket = nullptr;       // its bucket at the range's first period (null past its end)
    double cost = 0.0;                  // cost estimate, or the negated volume (round by volume)
    double volume = 0.0;                // LP volume of the last evaluation (branch and bound)
    std::vector<ArcBkt*> arcBuckets;    // the arc buckets of this source in the range's periods
    // The bounds each arc bucket's flow column had when the ranges were built (as the generator set
    // them: a fixed flow, the unit factor, a restricted solve's hold), parallel to arcBuckets.
    std::vector<double> openLower, openUpper;
    bool closed = false;
};

// A run of consecutive periods of one Block that must share one source.
struct SSRange {
    Block* block = nullptr;
    BlockBkt* first = nullptr;          // the bucket of the first period
    int32_t firstPeriod = 0;            // position of that period, from 0
    int32_t periodCount = 0;
    int32_t best = 0;                   // the incumbent's source
    int32_t proposed = 0;
    int32_t installed = -1;             // -1: nothing installed yet
    int32_t active = 0;                 // working count of sources carrying flow
    bool done = false;                  // decided (round by volume)
    std::vector<SSSource> sources;      // fixed once built: branch nodes point into it
    std::vector<Arc*> arcs;             // the arcs entering the block from outside (BlockInArcs)
};

// The ranges of the model; built at a phase's entry and dropped at its end.
struct SSInfo {
    std::vector<SSRange> ranges;
};

// The translated "None" of an unrecorded source.
const char* NoneText();
// The arcs entering the block from outside it (through block borders, in walk order, each once).
std::vector<Arc*> BlockInArcs(Block* block);

// Builds the ranges and their sources; the number of ranges (0 when none, logged).
int32_t CreateSSInfo(Root* root, SSInfo& info);
// Closing holds the flow of every arc bucket of the source at 0; opening gives each back the bounds
// its column had when the ranges were built (without a column read then: [0, 1e20] when relaxed,
// else [Min, Max]).
void CloseSource(SSSource& source);
void OpenSource(SSSource& source);
// Makes the loaded problem follow every range's proposed source.
void InstallSSSolution(SSInfo& info);
// Writes the proposed source's name into "Last Source" of every bucket of every range.
void RecordSSChoice(SSInfo& info);

}  // namespace ss
