// run_TAV_Publish: the ERP side's publish driver. One run removes the stale result files, writes a
// script for tav_ui and runs it through the installation's start script, and for the publish types
// whose result passes through the connector copies the published XML file to the connector's input
// folder and runs a one-line Tcl script through TavConnector.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace runpublish {

inline constexpr int kStatusOk = 0;
inline constexpr int kStatusUsage = 1;
inline constexpr int kStatusScriptFile = 2;  // a script file could not be written
inline constexpr int kStatusStepFailed = 3;  // a copy, a removal, a child run or its log failed

// A model path under this folder is first copied into the publish output folder and then loaded
// from the matching place under the second one.
inline constexpr std::string_view kRefreshMarker = "refresh/target";
inline constexpr std::string_view kPublishMarker = "publish/target";

enum class Folder { In, Out };

struct Removal {
    Folder folder;
    std::string pattern;  // a file name filter ("*" and "?" wildcards)
};

// What a publish type (with its package) asks for.
struct TypeRow {
    bool profileLine = true;  // false: the script only loads the model
    std::string profile;      // written as it stands: quoted name, or empty
    std::string publishFile;  // empty: no connector step
    std::vector<Removal> removals;  // in this order
};

struct Request {
    std::string root;     // installation root, holding start/ and bin/
    std::string type;     // "TAV", "ZIRQ", "BLV", "CUSTMODEL" or anything else
    std::string planId;   // accepted, not used
    std::string model;    // model command file to load
    std::string in;       // connector input folder
    std::string out;      // publish output folder
    bool gzip = false;
    std::string scenario;  // accepted, not used by any step
    std::string package;   // as given; the type row may replace it
};

enum class Outcome {
    Run,     // the request is complete
    NotXrn,  // no "-xrn" first word: one empty line, status 0
    Usage,   // the usage text, status 1
};

struct ParseResult {
    Outcome outcome = Outcome::Usage;
    Request request;
};

// The six lines printed for a wrong command line.
std::string UsageText();

// Reads the words after the program name. Refuses (Usage) the word counts the program does not
// take, the six-word form (it names neither the input nor the output folder), an empty
// installation root, input or output folder, a model path the console script cannot carry and,
// when a Tcl line is written, folders a braced Tcl word cannot.
ParseResult ParseArguments(const std::vector<std::string>& args);

// The row of a type; the package is replaced where the type fixes it.
TypeRow LookUpType(const std::string& type, std::string& package);

// The model path the script loads: the first refresh marker replaced by the publish marker.
std::string PublishedModelPath(const std::string& model);

// The tav_ui script: the model line and, unless the row has none, the profile line.
std::string TavScript(const std::string& modelPath, const TypeRow& row);

// The Tcl line for TavConnector (with its line end); folders are braced words, backslashes
// become forward slashes.
std::string ConnectorLine(const Request& request, const std::string& package);

// The whole program: the words after the program name; messages go to err, the empty line and the
// usage text to out. Returns the exit status.
int Run(const std::vector<std::string>& args, std::string_view program, std::ostream& out, std::ostream& err);

}  // namespace runpublish
