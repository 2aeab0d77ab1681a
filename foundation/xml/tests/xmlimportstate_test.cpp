// XmlImportState protocol driven by hand: first-tag check, text collection and conversions,
// self-removal at the own end tag, the stack's ownership, attribute helpers.
#include "foundation/xml/xmlimportstate.h"
#include "recordingstate.h"

#include <gtest/gtest.h>

#include <cmath>

#include <clocale>

namespace {

class TextState : public XmlImportState {
public:
    explicit TextState(const std::string& text) : XmlImportState("v") { AppendText(text); }
};

template <class F>
std::string ErrorOf(F f)
{
    try {
        f();
        return "no error";
    } catch (const KefException& e) {
        return e.what();
    }
}

TEST(XmlImportStateTest, ConversionsOfTheStoredText)
{
    TextState seven(" 7 ");
    EXPECT_EQ(seven.Text(), " 7 ");
    EXPECT_EQ(seven.TextAsUnsigned(), 7u);
    EXPECT_EQ(seven.TextAsDouble(), 7.0);
    EXPECT_EQ(ErrorOf([&] { seven.TextAsBool(); }), "Value not a boolean:  7 ");

    struct UnsignedCase { const char* text; std::uint32_t value; };
    for (const UnsignedCase& c : {UnsignedCase{"12abc", 12}, UnsignedCase{"-1", 4294967295u},
                                  UnsignedCase{"+3", 3}, UnsignedCase{"\t42\n", 42}, UnsignedCase{"4294967295", 4294967295u},
                                  UnsignedCase{"-4294967295", 1u}, UnsignedCase{"0004294967295x", 4294967295u}})
        EXPECT_EQ(TextState(c.text).TextAsUnsigned(), c.value) << c.text;
    // Past 32 bits a number is refused, not cut to its low bits.
    for (const char* bad : {"abc", "", " ", "-", "- 1", "4294967296", "4294967297", "-4294967296", "99999999999999999999999"})
        EXPECT_EQ(ErrorOf([&] { TextState(bad).TextAsUnsigned(); }), std::string("Value not a valid unsigned int: ") + bad);

    struct DoubleCase { const char* text; double value; };
    // Only decimal forms: hexadecimal stops after its leading 0, an exponent without digits is left over.
    for (const DoubleCase& c : {DoubleCase{"2.5kg", 2.5}, DoubleCase{" -1e3", -1000.0}, DoubleCase{"0x10", 0.0},
                                DoubleCase{".5", 0.5}, DoubleCase{"+7.", 7.0}, DoubleCase{"3e", 3.0},
                                DoubleCase{"1e+2x", 100.0}, DoubleCase{"1e-999", 0.0},
                                DoubleCase{"1.7976931348623157e308", 1.7976931348623157e308}})
        EXPECT_EQ(TextState(c.text).TextAsDouble(), c.value) << c.text;
    // A number past the largest double is refused as "inf" is, not read as infinity.
    for (const char* bad : {"", "abc", "e5", "inf", "nan", "-infinity", "NaN", ".", "-.e1", "1e999", "-1e400", "2e308"})
        EXPECT_EQ(ErrorOf([&] { TextState(bad).TextAsDouble(); }), std::string("Value not a double: ") + bad);

    for (const char* yes : {"YES", "True", "y"})
        EXPECT_TRUE(TextState(yes).TextAsBool()) << yes;
    for (const char* no : {"n", "No", "FALSE"})
        EXPECT_FALSE(TextState(no).TextAsBool()) << no;
    for (const char* bad : {" yes", "1", ""})
        EXPECT_EQ(ErrorOf([&] { TextState(bad).TextAsBool(); }), std::string("Value not a boolean: ") + bad);
}

TEST(XmlImportStateTest, DoubleReadingIgnoresTheUsersLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale installed";
    EXPECT_EQ(TextState("2.5").TextAsDouble(), 2.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(XmlImportStateTest, TextReplacesDoubleQuotesInPlace)
{
    TextState state("say \"hi\"");
    EXPECT_EQ(state.Text(), "say 'hi'");
    EXPECT_EQ(state.Text(), "say 'hi'");
}

TEST(XmlImportStateTest, FirstTagMustBeTheOwnElement)
{
    StateLog log;
    {
        XmlStatePath path;
        (new RecordingState("R", "vopr-extract", log))->Push(&path);
        EXPECT_EQ(ErrorOf([&] { path.Top()->StartElement("item", {}); }),
                  "expected \"vopr-extract\" as the first tag, but got \"item\"");
        EXPECT_EQ(path.Size(), 1u);
    }  // the stack deletes what is left on it
    EXPECT_EQ(log.alive, 0);
}

TEST(XmlImportStateTest, NestedElementOfTheOwnNameEndsTheStateAtTheInnerEndTag)
{
    StateLog log;
    XmlStatePath path;
    (new RecordingState("R", "root", log, {{"item", "I"}}))->Push(&path);
    path.Top()->StartElement("root", {});
    path.Top()->StartElement("item", {});  // R pushes I
    ASSERT_EQ(path.Size(), 2u);
    path.Top()->StartElement("item", {});  // I sees an inner item
    path.Top()->AppendText("x");
    path.Top()->EndElement("item");  // inner end: I removed already
    EXPECT_EQ(path.Size(), 1u);
    path.Top()->EndElement("item");  // the outer end goes to R
    path.Top()->EndElement("root");
    EXPECT_TRUE(path.Empty());
    EXPECT_EQ(log.alive, 0);
    const std::vector<std::string> expected = {"R start root", "R start item", "I start item", "I end item text=x",
                                               "I deleted",    "R end item text=", "R end root text=", "R deleted"};
    EXPECT_EQ(log.lines, expected);
}

// A state that keeps one child and pushes it again for every "item".
class KeepingState : public RecordingState {
public:
    KeepingState(StateLog& log) : RecordingState("R", "root", log), kept("K", "item", log) {}
    void OnStartElement() override
    {
        RecordingState::OnStartElement();
        if (IsElement("item"))
            kept.PushKept(mpStatePath);
    }

private:
    RecordingState kept;
};

TEST(XmlImportStateTest, KeptStateIsPushedAgainAndLeftToItsOwner)
{
    StateLog log;
    {
        XmlStatePath path;
        (new KeepingState(log))->Push(&path);
        path.Top()->StartElement("root", {});
        for (const char* text : {"a", "b"}) {
            path.Top()->StartElement("item", {});
            ASSERT_EQ(path.Size(), 2u);
            path.Top()->StartElement("x", {{"n", text}});
            path.Top()->AppendText(text);
            path.Top()->EndElement("item");  // leaves the path, stays alive
            ASSERT_EQ(path.Size(), 1u);
        }
        EXPECT_EQ(log.alive, 2);
        path.Top()->StartElement("item", {});
        ASSERT_EQ(path.Size(), 2u);
        // Pushed again it starts as a new state would: nothing of the last item.
        EXPECT_TRUE(path.Top()->Attributes().empty());
        EXPECT_EQ(path.Top()->CurrentElement(), "");
        EXPECT_EQ(path.Top()->Text(), "");
    }  // the path ends with the kept state on top: only its owner deletes it, once
    EXPECT_EQ(log.alive, 0);
    const std::vector<std::string> expected = {"R start root", "R start item",      "K start x",
                                               "K end item text=a", "R start item", "K start x",
                                               "K end item text=b", "R start item", "K deleted",
                                               "R deleted"};  // the member goes first
    EXPECT_EQ(log.lines, expected);
}

TEST(XmlImportStateTest, AttributesAreCopiedAndHelpersFindTheFirstPair)
{
    XmlAttributeList list;
    XmlAddAttribute(list, "code", "first");
    XmlAddAttribute(list, "code", "second");
    XmlAddAttribute(list, "empty", "");
    EXPECT_TRUE(XmlHasAttribute(list, "code"));
    EXPECT_FALSE(XmlHasAttribute(list, "Code"));
    EXPECT_EQ(XmlGetRequiredAttribute(list, "code"), "first");
    EXPECT_EQ(XmlGetRequiredAttribute(list, "empty"), "");
    EXPECT_EQ(ErrorOf([&] { XmlGetRequiredAttribute(list, "name"); }), "Required attribute not found: name");

    StateLog log;
    XmlStatePath path;
    (new RecordingState("R", "root", log))->Push(&path);
    path.Top()->StartElement("root", list);
    list.clear();
    EXPECT_EQ(path.Top()->Attributes().size(), 3u);
    EXPECT_TRUE(path.Top()->IsElement("root"));
    EXPECT_TRUE(path.Top()->IsElement(std::string("root")));
    EXPECT_FALSE(path.Top()->IsElement("Root"));
}

TEST(XmlImportStateDeathTest, BrokenInvariantsAbort)
{
    EXPECT_DEATH(XmlStatePath().Top(), "REQUIRE\\(!mStack.empty\\(\\)\\)");
    EXPECT_DEATH(TextState("x").Push(nullptr), "REQUIRE\\(0 != pStatePath\\)");
}

}  // namespace
