// The solution file ("tav.smart") that report query runs write, and its quoted CSV form: one block per
// report query with its start, root and end lines, the header lines before the first tuple, and one
// tuple per accepted occurrence and period. The format is read by smartstrip, publishing and the
// data editor runner.
//
//   # Start of output for smart graph: <report path>
//   # addroot <supplyPlanName> "…" <demandPlanName> "…" <planId> "…" <description> "…"
//   FieldNames:<label>\t…            (columns sorted by label, "! No Label !" left out)
//   FieldTypes:<type>\t…             (Number, String, Boolean, Date, PeriodValues:)
//   PeriodValues:<period>\t…
//   <value>\t…### <entry>,<entry>,…  (one per tuple; an empty value is "")
//   # End of output for smart graph: <report path>
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <QtCore/QString>

#include "kernel/records.h"

class PeriodLookup;

inline constexpr const char* kNoLabel = "! No Label !";

// One column of one matched object in one tuple.
struct OutputField {
    int32_t kind = 0;      // 5 node, 27 arc
    int32_t editable = 0;  // 1: the command part gets an entry for this column
    std::string typeName, name, integrationId;                  // node
    std::string commodity, commodityId, from, to, fromId, toId;  // arc
    std::string label;
    std::string fieldLabel;
    std::string tag;
    std::string value;
    std::string valueType;
    std::string command;  // the column's own entry (field overrides)
    std::string objectName;
    std::string commodityText;
    std::string periodName;
    std::string location;
    std::string toLocation;
};

// The publish-run flag of the publishing library (false until it registers).
struct ReportPublishServiceHooks {
    bool (*publishRunning)() = nullptr;
    QString (*currentProfileName)() = nullptr;
};
ReportPublishServiceHooks& ReportPublishHooks();
bool IsPublishRunning();

// Run state shared by the matcher, the writer and the field overrides.
struct ReportRunState {
    bool abort = false;          // ReportQueryAbort
    std::string abortReason;     // the error that stopped the search, as shown
    bool headerPending = false;  // HeaderPending
    bool csvMode = false;
    bool writeFailed = false;
    bool unitWarning = false;
    std::string missingUnits;    // ", "-separated, each once
    std::string reportUom;       // the report unit of the pattern object being collected
    std::vector<size_t> order;   // the block's sorted column order
};
ReportRunState& ReportState();

void ResetOutputWriteStatus();
bool OutputWriteFailed();

// A value as one quoted word of the file's command texts (the "# addroot" line, the tuples' entries),
// whose readers group a word between two equal quote characters (double, single or back quote) and
// know no escape: the first quote character the value does not hold. A value holding all three has
// its double quotes written as apostrophes, as the command files write them.
std::string SmartFileWord(const char* text);
std::string SmartFileWord(const std::string& text);

// Block lines (written whatever the write status).
void WriteReportStartLines(FILE* file, const char* reportPath, Root* model);
void WriteReportEndLine(FILE* file, const char* reportPath);

// Collects the columns of one accepted occurrence at the period and writes its tuple. bound gives the
// model object bound to a pattern object; periods, the look-ups of a loop over the periods (a fresh
// one when null).
using BoundObjectFn = LoadSave* (*)(void* context, LoadSave* patternObject);
void WriteMatchOutput(Root* model, Root* pattern, uint32_t period, FILE* file, BoundObjectFn bound, void* context,
                      PeriodLookup* periods = nullptr);
// Sorts by label (byte order) and warns of each neighbouring pair of equal labels.
void SortOutputFields(std::vector<OutputField>& columns, std::vector<size_t>& order);
void WriteOutputTuple(Root* model, std::vector<OutputField>& columns, FILE* file);
