// Root records of the command file: the "addroot" handler with the solve settings it reads, the
// root record writers, the "$VARIABLE" form of paths, and the model helpers that script commands
// and the "layout" record use on the whole model.
#pragma once

#include <cstdint>
#include <string>

class SaveFileManager;
struct Root;
struct Graph;
struct Node;

// Room for the extra tags SymReadRootSettings appends (it appends at most 30).
inline constexpr int kRootExtraTagCapacity = 64;

// Reads the solve settings and every root field the "addroot" line carries, then keeps the MIP
// settings in their ranges. Appends the tags it handled to extraTags (*extraCount entries used) so
// that the caller's unrecognized-tag check accepts them. Returns true.
bool SymReadRootSettings(Root* root, int wordCount, char** words, const char** extraTags, int* extraCount);
// Hands the (repaired) relative MIP gap tolerance of every "addroot" line to the solver library;
// registered by the engine start-up (the command files do not link the solver). Null: not handed on.
using MipGapHandler = void (*)(double gap);
void SetMipGapHandler(MipGapHandler handler);
// The three solve settings lines and every root field spread over further "addroot" lines.
void SymWriteRootSettings(SaveFileManager* manager, Root* root);

// Handler of "addroot" (also run by the script command "addroot"); always true.
bool SymAddRoot(Root* root, int wordCount, char** words);
// The script command "addroot": builds the pair index of the script line's words as the reader does
// and runs the handler on the current model root.
bool ExecAddRoot(Root* root, int wordCount, char** words);
// The root's "addroot" and "usrmessage" lines: display flags and layout type, the horizon lines
// (unless skipHorizon), the plan names (unless skipPlan), the series, the default reports path, the
// solve settings and root fields, and the user message (unless skipPlan). Write failures throw
// SymWriteError.
void SymSaveRoot(SaveFileManager* manager, Root* root, bool skipHorizon, bool skipPlan);
// The display flags as the model's own, for the root and its block-context view when saved: while
// the model tree's commodity filter is on, the two flags it sets ("<HideLonelyNodes>" and
// "<HideUnselectedCommodities>") belong to the filter and are left out, as turning it off clears them.
uint32_t SymModelDisplayOptions(const Root* root, uint32_t displayOptions);

// Gives the script command "addroot" (id 2) its body, ExecAddRoot (start-up).
void RegisterRootScriptCommands();

// A path that begins with "$NAME" gets the value of the environment variable NAME in place of it
// (the name ends at the first '/' or '\'); other paths come back unchanged.
std::string ExpandPathVariable(const std::string& path);
// The inverse for the installation folder: a path equal to QORBHOME, or beginning with it followed
// by a separator, gets "$QORBHOME" in place of that part; any other path, and every path while
// QORBHOME is unset or empty, comes back unchanged.
std::string MakePathVariable(const std::string& path);
// The report paths' form of ExpandPathVariable: "$NAME/rest" gives the clean path of NAME's value
// followed by the clean tail ("/rest"), the tail alone while NAME is unset; any other text comes
// back with the platform's separators.
std::string ExpandEnvironmentPath(const std::string& text);

// Plain-word records of the whole model (true: reading goes on).
// "usrmessage" text: appends a line to the model's user message ("\c" at the end joins the next).
bool SymUsrMessage(Root* root, char** args);
// "setinfotitle" set text / "setinfotext" set text: the set of any kind with the name, a new empty
// structural set when there is none, gets the title, or the text appended as a line.
bool SymSetInfoTitle(Root* root, char** args);
bool SymSetInfoText(Root* root, char** args);
// "updateonly" word: on for a word beginning with Y, y, T or t, and for an empty word; else off.
bool SymUpdateOnly(Root* root, char** args);

// Sets the root's drawing corner and scale (and those of the view "_viewLast_") so that every node
// of the top graph fits a window of width x height units.
void ScaleModelToFit(int width, int height);
// Marks the first node matching the id (when given and not empty) or else the name as selected, its
// block contents searched depth first; false when none matches.
bool FindAndSelectNode(Graph* graph, const char* name, const char* integrationId);
// Walk callback: clears the selected flag of the object and, for a bucket, of its owner. Returns 0.
int ClearSelectedMark(void* context, void* object);
