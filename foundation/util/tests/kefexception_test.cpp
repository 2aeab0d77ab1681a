// KefException texts and copies, REQUIRE/ENSURE reports, boolean words.
#include "foundation/util/kefexception.h"
#include "foundation/util/kefhelpers.h"

#include <gtest/gtest.h>

namespace {

// Checks the text an exception carries, the report of a failed REQUIRE or ENSURE, and the words
// accepted as booleans. The death tests run the failing statement in a child process, because a
// failed assertion ends the process.
TEST(KefExceptionTest, TextIsTheMessageWithoutSourcePlace)
{
    const KefException e("Invalid date: \"x\"");
    EXPECT_STREQ(e.what(), "Invalid date: \"x\"");
    // The largest 32-bit unsigned value stands for "no line"; with it what() adds no source place.
    EXPECT_EQ(e.Line(), 4294967295u);
    EXPECT_EQ(e.File(), "<unknown>");
    const KefException copy = e;
    EXPECT_STREQ(copy.what(), e.what());
    EXPECT_EQ(copy.Message(), e.Message());
    try {
        // Caught by reference to the base class, so the text must come through the virtual what()
        // and is not lost by slicing.
        throw KefException(std::string("by value"));
    } catch (const std::exception& caught) {
        EXPECT_STREQ(caught.what(), "by value");
    }
}

TEST(KefExceptionTest, SourcePlaceIsAddedWhenGiven)
{
    const KefException e("broken", 12, "a.cpp");
    // Message() stays bare even when a place is known; what() alone appends it.
    EXPECT_EQ(e.Message(), "broken");
    EXPECT_EQ(std::string(e.what()), "broken (a.cpp:12)");
}

TEST(KefAssertionDeathTest, ReportNamesExpressionFileAndLine)
{
    const void* pCommandLine = nullptr;
    // The report quotes the condition as written in the source, so renaming the variable means
    // changing the pattern too.
    EXPECT_DEATH(REQUIRE(NULL != pCommandLine),
                 "\nASSERTION FAILED\nREQUIRE\\(NULL != pCommandLine\\)File: .*kefexception_test.cpp Line: [0-9]+\n");
    EXPECT_DEATH(ENSURE(1 == 2), "\nASSERTION FAILED\nENSURE\\(1 == 2\\)File: ");
    REQUIRE(true);
    ENSURE(2 > 1);
}

TEST(BooleanWordTest, IsBooleanAndToBoolean)
{
    struct Case { const char* text; bool isWord; bool value; };
    // Case does not matter, but the whole text must match: a leading blank, a digit or the single
    // letter "t" is refused.
    const Case cases[] = {
        {"y", true, true}, {"YES", true, true}, {"True", true, true},
        {"n", true, false}, {"No", true, false}, {"FALSE", true, false},
        {"", false, false}, {" yes", false, false}, {"1", false, false}, {"t", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isBoolean(c.text), c.isWord) << c.text;
        // ToBoolean aborts on other texts, so callers have to ask isBoolean first, as here.
        if (c.isWord) {
            EXPECT_EQ(ToBoolean(c.text), c.value) << c.text;
        }
    }
    NoOperation();
}

TEST(BooleanWordDeathTest, ToBooleanRequiresABooleanWord)
{
    EXPECT_DEATH(ToBoolean("maybe"), "REQUIRE\\(isBoolean\\(rString\\)\\)");
}

}  // namespace
