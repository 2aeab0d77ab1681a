// The process-wide reference to the current model root.
#include "kernel/modelroot.h"

namespace {
Root* g_root = nullptr;
}

Root* CurrentModelRoot() { return g_root; }
void SetCurrentModelRoot(Root* root) { g_root = root; }
