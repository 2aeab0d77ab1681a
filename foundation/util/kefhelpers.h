// Small helpers shared by the connector's import states: the empty hook and the boolean-word test.
#pragma once

#include <string>

// The body of every hook that has nothing to do (an import state's unused OnStartElement or
// OnEndElement, and the connector's other empty operations).
inline void NoOperation() {}

// True when the text, lowered character by character, is "y", "n", "yes", "no", "true" or "false".
bool isBoolean(const std::string& rString);

// The value of a boolean word; the caller has checked isBoolean (REQUIRE otherwise).
bool ToBoolean(const std::string& rString);
