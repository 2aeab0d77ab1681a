// The node class registry: every class that is Node or derives from it, sorted by name and by
// class id, with the lookups by name, translated label and id.
#pragma once

#include <cstdint>

// Builds the registry from the runtime class table (LSInit must have run); a later call keeps it.
// The lookups build it on first use when start-up has not.
void InitNodeClassRegistry();

// True when the class is Node or one of its subclasses.
bool IsNodeClass(int32_t classId);
// The node class whose class name equals the text byte for byte; -1 when none. ("Blender" finds
// the node class 23, never the attach link class of the same name.)
int32_t FindNodeClassByName(const char* name);
// The node class whose class name, translated for the user interface, equals the UTF-8 text; the
// classes are searched in id order; -1 when none.
int32_t FindNodeClassByLabel(const char* label);
// The class id at an index of the id-sorted registry; -1 outside 0 .. count - 1.
int32_t GetNodeClassAt(int32_t index);
int32_t GetNodeClassCount();
