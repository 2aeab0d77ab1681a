// The import state protocol (first-tag check, text collection, self-removal at the own end tag),
// the text conversions and the state stack.
#include "foundation/xml/xmlimportstate.h"

#include "foundation/util/kefhelpers.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <locale.h>
#include <stdlib.h>

namespace {
bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}  // namespace

bool XmlHasAttribute(const XmlAttributeList& list, std::string_view name)
{
    for (const auto& pair : list)
        if (pair.first == name)
            return true;
    return false;
}

const std::string& XmlGetRequiredAttribute(const XmlAttributeList& list, std::string_view name)
{
    for (const auto& pair : list)
        if (pair.first == name)
            return pair.second;
    throw KefException("Required attribute not found: " + std::string(name));
}

void XmlAddAttribute(XmlAttributeList& list, const std::string& name, const std::string& value)
{
    list.emplace_back(name, value);
}

XmlImportState::XmlImportState(const std::string& elementName) : ownElement(elementName) {}

XmlImportState::~XmlImportState() = default;

void XmlImportState::OnStartElement()
{
    NoOperation();
}

void XmlImportState::OnEndElement()
{
    NoOperation();
}

void XmlImportState::Push(XmlStatePath* pStatePath)
{
    REQUIRE(0 != pStatePath);
    mpStatePath = pStatePath;
    mpStatePath->Push(this);
}

void XmlImportState::PushKept(XmlStatePath* pStatePath)
{
    // As a new state would start: nothing of the last element (the lists keep their room).
    keptByOwner = true;
    currentElement.clear();
    currentAttributes.clear();
    text.clear();
    Push(pStatePath);
}

void XmlImportState::StartElement(const std::string& name, XmlAttributeList attributes)
{
    StartElementSwapping(name, attributes);
}

void XmlImportState::StartElementSwapping(const std::string& name, XmlAttributeList& attributes)
{
    REQUIRE(!mpStatePath->Empty());
    currentElement = name;
    currentAttributes.swap(attributes);
    text.clear();
    // Only the document's first state is ever alone on the path at its first tag: this checks the root.
    if (mpStatePath->Size() == 1 && !firstTagSeen) {
        if (name != ownElement)
            throw XmlParserException("expected \"" + ownElement + "\" as the first tag, but got \"" + name + "\"");
        firstTagSeen = true;
    }
    OnStartElement();
}

void XmlImportState::EndElement(const std::string& name)
{
    currentElement = name;
    OnEndElement();
    if (name == ownElement) {
        REQUIRE(this == mpStatePath->Top());
        mpStatePath->Pop();
        if (!keptByOwner)
            delete this;
    }
}

const std::string& XmlImportState::Text()
{
    for (char& c : text)
        if (c == '"')
            c = '\'';
    return text;
}

std::uint32_t XmlImportState::TextAsUnsigned() const
{
    // Like "%u": white space, an optional sign, at least one digit; the rest is ignored and a
    // minus sign gives the value modulo 2^32.
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    size_t digits = i;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
        ++digits;
    if (digits >= text.size() || text[digits] < '0' || text[digits] > '9')
        throw KefException("Value not a valid unsigned int: " + text);
    // A number past 32 bits is refused: cut to its low bits it would pass for another count.
    std::uint64_t value = 0;
    for (size_t at = digits; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
        if (value > 0xFFFFFFFFu)
            throw KefException("Value not a valid unsigned int: " + text);
    }
    const auto result = static_cast<std::uint32_t>(value);
    const bool negative = digits > i && text[i] == '-';
    return negative ? 0u - result : result;
}

double XmlImportState::TextAsDouble() const
{
    // The longest prefix that forms a decimal number, after leading white space: no "inf", "nan"
    // or hexadecimal forms ("0x10" reads 0), and the decimal point is a '.' whatever the locale.
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    auto digits = [&](std::size_t from) {
        std::size_t end = from;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        return end;
    };
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const std::size_t numberStart = at;
    std::size_t end = digits(at);
    bool anyDigit = end > at;
    if (end < text.size() && text[end] == '.') {
        const std::size_t fractionEnd = digits(end + 1);
        anyDigit = anyDigit || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!anyDigit)
        throw KefException("Value not a double: " + text);
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        const std::size_t exponentEnd = digits(exponent);
        if (exponentEnd > exponent)
            end = exponentEnd;
    }
    double value = 0;
    const auto result = std::from_chars(text.data() + numberStart, text.data() + end, value);
    if (result.ec == std::errc::result_out_of_range) {
        // The prefix is plainly decimal here, so strtod gives its overflow and underflow results.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        const std::string prefix(text, numberStart, end - numberStart);
        value = strtod_l(prefix.c_str(), nullptr, cLocale);
        // Past the largest double a quantity would read as infinity, which the text "inf" is
        // refused for too; a value too small to hold reads as what strtod gives (0 or near it).
        if (std::isinf(value))
            throw KefException("Value not a double: " + text);
    }
    return negative ? -value : value;
}

bool XmlImportState::TextAsBool() const
{
    std::string lowered = text;
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (lowered == "y" || lowered == "yes" || lowered == "true")
        return true;
    if (lowered == "n" || lowered == "no" || lowered == "false")
        return false;
    throw KefException("Value not a boolean: " + text);
}

XmlStatePath::~XmlStatePath()
{
    while (!mStack.empty()) {
        XmlImportState* top = mStack.back();
        mStack.pop_back();
        if (!top->KeptByOwner())
            delete top;
    }
    ENSURE(mStack.empty());
}

void XmlStatePath::Push(XmlImportState* pImportState)
{
    REQUIRE(0 != pImportState);
    mStack.push_back(pImportState);
}

void XmlStatePath::Pop()
{
    REQUIRE(!mStack.empty());
    mStack.pop_back();
}

XmlImportState* XmlStatePath::Top() const
{
    REQUIRE(!mStack.empty());
    return mStack.back();
}
