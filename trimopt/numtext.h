// Number conversions of the optimizer's files, independent of the user's locale: the lenient
// atof/atoi reading of the input files, the strict reading of parameter values, and the
// printf-style formats of the log and the import file.
#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace trimopt {

// Leading blanks skipped, reading stops at the first character that does not fit; no number
// gives 0. Integers beyond the int range are clamped to it; the 64-bit reading clamps only far
// beyond that range, so a caller can tell a value that does not fit an int.
double leadingDouble(std::string_view text);
int leadingInt(std::string_view text);
long long leadingInt64(std::string_view text);

// The whole text must be a number (surrounding white space allowed), else 0; "nan" gives 0 too.
// A number beyond the type's range gives the range's end (int) or infinity (float).
int wholeInt(const QString &text);
float wholeFloat(const QString &text);

// "%.<decimals>f" and the stream default notation (six significant digits, as "%g").
std::string fixedText(double value, int decimals);
std::string numText(double value);

// Fields separated by commas; leading commas skipped and runs of commas count as one, so no
// field is empty.
std::vector<std::string_view> splitFields(std::string_view line);

}  // namespace trimopt
