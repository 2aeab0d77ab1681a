// The layout records of the command file ("layout", "formatblock") and the script commands "layout"
// and "formatgraph": the entry points from files and the console into the automatic layout.
#pragma once

struct Root;

// "layout": in Flow mode the top graph is laid out and the model fitted to 1024 x 768 (true); in any
// other graph mode false, which ends the load.
bool SymLayout(Root* root, char** args);
// "formatblock" name: "root" arranges the top graph; otherwise the named Block's inner graph (found at
// the top level or inside Blocks), with a warning when the node is not a Block or is not found. True.
bool SymFormatBlock(Root* root, char** args);

// Gives the script commands "layout" and "formatgraph" their bodies (start-up).
void RegisterLayoutScriptCommands();
