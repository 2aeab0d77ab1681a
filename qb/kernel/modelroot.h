// The model root that is current: the one the operations without a root argument work on (set
// lists, unit tables of all commodities). Null while no model exists.
#pragma once

struct Root;

Root* CurrentModelRoot();
void SetCurrentModelRoot(Root* root);
