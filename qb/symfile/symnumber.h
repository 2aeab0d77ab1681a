// Text forms of numbers in command files, both ways and always in the C locale: the writer's fixed
// point with infinity words, and the reader's parser with its expression fallback.
#pragma once

#include <cstddef>
#include <cstdint>

struct FieldDesc;

// What the number parser hands the expression evaluator: the object being read and the field being
// read, so names in an expression can refer to the object's fields.
struct SymReadingContext {
    void* object;
    const FieldDesc* field;
};

// Longest text: sign, 20 integer digits, point, 20 decimals and the terminator; kept generous.
inline constexpr int kSymNumberBufferSize = 80;

// Writes the text form of value with max(8, precision) decimals: "+default_infinity"/"-default_infinity"
// from 1e75 on, "+infinity"/"-infinity" from 1e20 on, "0" for zero, else fixed point without trailing
// zeros (and without a point when nothing follows it). Returns buffer.
char* SymFormatNumberWithPrecision(char* buffer, double value, int precision);
// The same with the number precision in effect (GetPrecision), which a model save takes from the
// model it writes.
char* SymFormatNumber(char* buffer, double value);
// The same two, returning the text's length (the writer's hot path).
size_t SymFormatNumberText(char* buffer, double value, int precision);
size_t SymFormatNumberLength(char* buffer, double value);
// Decimal form of a 32-bit integer.
char* IntToText(char* buffer, int32_t value);

// The numeric value of a value text: an optional sign, then "Inf"/"inf"/"INF"... (1e20) or
// "Def"/"def"/"DEF"... (1e75), or digits and points only (decimal, "" is 0, "1.2.3" is 1.2), or else an
// expression evaluated with defaultValue as its current value. An expression that does not compile or
// evaluate warns ("Expression syntax error in: %1 is ignored." / "Expression evaluation error in: %1 is
// ignored.") and gives defaultValue.
double SymParseNumber(double defaultValue, const char* text, SymReadingContext* context);
// The value of a text of the first three forms above (sign, infinity words, digits and points), which
// depends on the text alone; false, value untouched, for null and for an expression.
bool SymParsePlainNumber(const char* text, double* value);

// Numbers the field reader set to zero because they were below 1e-8 in magnitude; the load prologue
// resets the count and the epilogue logs it.
int32_t SymSmallValueCount();
void SymResetSmallValueCount();
void SymSetSmallValueCount(int32_t count);
void SymCountSmallValue();
