// Report field overrides: the computed columns a report query names by a word after "=" in a label
// or by the extension "ov(word)", and the association fields of the extensions "field",
// "fromField" and "toField".
#pragma once

#include <cstdint>
#include <string>

#include "kernel/records.h"

class PeriodLookup;
struct OutputField;

// Looks the override up (case-blind, cut after its first ':') and fills the column's value, type and
// perhaps its own command entry. On an error shows "Error in report query \"%s\".\n%s\n" and sets the
// run's abort flag; false then.
bool ApplyFieldOverride(const char* overrideText, OutputField& column, LoadSave* object, uint32_t period);
// The same with the look-ups of a loop over the periods.
bool ApplyFieldOverride(const char* overrideText, OutputField& column, LoadSave* object, uint32_t period,
                        PeriodLookup& periods);
// The association value and type of a node (extension "field") or of an arc's end node
// ("fromField"/"toField" with end "from"/"to"); false after showing the error.
bool GetNodeAssociationField(Node* node, std::string& value, std::string& type, const char* fieldName);
bool GetArcEndAssociationField(Arc* arc, std::string& value, std::string& type, const char* fieldName,
                               const char* end);
// The n-th segment (from 1) of a text cut at its first separator among "^", "#", "|", ":".
std::string GetStringSegment(const std::string& text, int n);
// True when the override text names the table name.
bool CompareOverrideName(const char* text, const char* name);
// The number of rows of the override table (57).
int FieldOverrideCount();
