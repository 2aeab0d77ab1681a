// Match criteria: one criterion text decided against one value (numeric conditions, name mask
// lists with quoted field references, keyword clauses) and the field resolver through which the
// expression language reads the object under evaluation.
#pragma once

#include <QtCore/QRegularExpression>

#include <string>

#include "console/searchmask.h"

struct MatchContext;
struct QueryCell;
struct LoadSave;

// A criterion error leaves the comparison with this exception: code 1 syntax, 2 evaluation. The
// find's recovery point catches it.
struct FindAbort {
    int code;
};

bool EvaluateMatchExpression(MatchContext* context, double x, const char* criterion, const QueryCell* cell,
                             bool showErrors, int position = -1);
bool MatchStringCriterion(MatchContext* context, const char* const* value, const char* criterion, int position,
                          const QueryCell* cell, bool showErrors);
// Replaces every 'Label:spec' of the text by the joined values; always true (errors throw).
bool ExpandQuotedFieldRefs(MatchContext* context, std::string& text, const QueryCell* cell, bool showErrors);
bool StartsWithMatchKeyword(MatchContext* context, const char* text);
bool MatchKeywordClause(MatchContext* context, int position, const char* criterion, LoadSave* object);
// The command-file test on match texts of report queries.
bool ContainsMatchKeyword(const char* text);
bool MatchMaskList(MatchContext* context, const char* const* value, const char* const* masks);
// The last criterion error shown ("Unable to perform Find: Syntax error in expression: x+"), for
// callers that tell it in their own words.
const std::string& LastFindErrorMessage();
// Shows the error window when asked and throws FindAbort.
[[noreturn]] void AbortFind(MatchContext* context, const char* criterion, const char* errorPos, bool syntax,
                            bool showErrors);

// The expression language's field resolver; the context begins like a FieldRef (object, field).
// 1 with a number in *value, 0 with a text in ResolvedFieldText() (empty for an unknown field).
int GetFieldValueByName(double* value, const char* name, void* context);
// The name the find and replace Parts use for it.
inline int ResolveObjFieldValue(double* value, const char* name, void* context) {
    return GetFieldValueByName(value, name, context);
}
// The shared text buffer the resolver fills.
const char* ResolvedFieldText();
