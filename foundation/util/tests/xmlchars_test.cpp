// ReplaceNonXmlCharacters: what XML 1.0 allows passes unchanged, every other character and every
// byte sequence that is no UTF-8 becomes one U+FFFD per malformed part.
#include "foundation/util/xmlchars.h"

#include <gtest/gtest.h>

namespace {

const std::string r = "\xef\xbf\xbd";

TEST(XmlCharsTest, ReplacesWhatXmlDoesNotAllow)
{
    struct Case { std::string text; std::string replaced; };
    const Case cases[] = {
        {"", ""},
        {"plain text & <tags>", "plain text & <tags>"},
        {"\t\n\r", "\t\n\r"},
        {std::string("\0", 1), r},
        {"\x01\x08\x0b\x0c\x0e\x1f\x7f", r + r + r + r + r + r + "\x7f"},
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbd", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbd"},
        {"\xee\x80\x80\xef\xbf\xbc\xf4\x8f\xbf\xbf", "\xee\x80\x80\xef\xbf\xbc\xf4\x8f\xbf\xbf"},  // U+E000, U+FFFC, U+10FFFF
        {"\xef\xbf\xbe\xef\xbf\xbf", r + r},                          // U+FFFE, U+FFFF
        {"Caf\xe9!", "Caf" + r + "!"},                                 // Latin-1
        {"\xc0\xaf", r + r},                                           // overlong
        {"\xe0\x80\xaf", r + r + r},                                   // overlong
        {"\xed\xa0\x80", r + r + r},                                   // surrogate
        {"\xf4\x90\x80\x80", r + r + r + r},                           // past U+10FFFF
        {"\xf8\x88\x80\x80\x80", r + r + r + r + r},
        {"\xe2\x82" "A", r + "A"},                                     // cut short: one part
        {"\xf0\x9f\x98", r},                                           // cut at the end
        {"\x80\xbf", r + r},                                           // lone continuation bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceNonXmlCharacters(c.text), c.replaced) << testing::PrintToString(c.text);
}

}  // namespace
