// Boolean words of the connector's input: y/n, yes/no, true/false in any letter case.
#include "foundation/util/kefhelpers.h"

#include "foundation/util/kefexception.h"

namespace {
// Only A to Z change, whatever the locale; other bytes stay as they are.
std::string Lowered(const std::string& text)
{
    std::string lowered = text;
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}
}  // namespace

bool isBoolean(const std::string& rString)
{
    const std::string word = Lowered(rString);
    // The whole text must match: "Yes" passes, but "1", "yes " and an empty text do not.
    return word == "y" || word == "n" || word == "yes" || word == "no" || word == "true" || word == "false";
}

bool ToBoolean(const std::string& rString)
{
    // Without this check, a word such as "maybe" would read as false.
    REQUIRE(isBoolean(rString));
    const std::string word = Lowered(rString);
    return word == "y" || word == "yes" || word == "true";
}
