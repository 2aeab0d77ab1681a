// Names of LP entries for people: every LP row and column belongs to one LP index field of one
// bucket, and is named after that bucket's node, arc or attach link, its period and the field.
#pragma once

#include <cstdint>

#include "kernel/lpindex.h"

struct Bucket;

// The name counts: numbers at or beyond them are stale. SetLpSizeFromModel takes them from the
// current model root's "Variables" and "Constraints"; SetLpNameCounts sets them directly (from a
// loaded problem).
void SetLpSizeFromModel();
void SetLpNameCounts(int32_t columns, int32_t rows);

// "Node:<node>:<period>:<field>:c<n>" / ":v<n>", "Arc:<from>:<to>:<commodity>:<period>:<field>…",
// "Attach:<node>:<period>:<attach point>:<field>…" (numbers from 1; no suffix when the bucket has
// no entry). Null when the entry's number is at or beyond its count (the index field is then set
// to -1) or the entry is neither a row nor a column. The text lives in one buffer that the next
// call overwrites.
const char* MakeLpEntryName(Bucket* bucket, const LPIndexDesc* entry);
