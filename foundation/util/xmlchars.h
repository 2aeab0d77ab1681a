// The characters an XML 1.0 document may hold, for every writer of XML text (the connector's
// publications and the planner's solution file).
#pragma once

#include <string>
#include <string_view>

// The text with every byte sequence that is no UTF-8, and every character XML 1.0 does not allow
// (control characters other than tab, line feed and carriage return, surrogates, U+FFFE, U+FFFF),
// replaced by U+FFFD: a value read from a file in another encoding, or holding a control
// character, still gives a document that any parser reads, and the rest of the value keeps its
// place. A sequence cut short or malformed is replaced by one U+FFFD per maximal part of it.
std::string ReplaceNonXmlCharacters(std::string_view text);
