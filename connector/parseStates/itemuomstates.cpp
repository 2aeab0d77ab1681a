// ItemUOM package states: reading item unit conversions and writing the unit and conversion lines.
#include "connector/parseStates/itemuomstates.h"

#include "connector/parseStates/cmdline.h"
#include "foundation/util/connectorlog.h"
#include "foundation/util/kefhelpers.h"

#include <charconv>

namespace tav {

namespace {
// The "%f" text of a number, in the C locale whatever the user's.
std::string SixDecimals(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

// True when the whole text is one decimal number.
bool IsPlainNumber(const std::string& text)
{
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::string ShortestForm(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
}  // namespace

ItemUOMState::ItemUOMState(std::ostream& out, const std::map<std::string, std::string>& knownUnits,
                           const NameHandler& nameHandler, const XmlAttributeList& options)
    : XmlImportState("vopr-extract"), mOut(out), mKnownUnits(knownUnits), mNameHandler(nameHandler)
{
    if (XmlHasAttribute(options, "uomConvertReverse")) {
        const std::string& value = XmlGetRequiredAttribute(options, "uomConvertReverse");
        if (isBoolean(value))
            reverseFactors = ToBoolean(value);
    }
}

void ItemUOMState::OnStartElement()
{
    if (IsElement("itemUomList"))
        (new ItemUOMListState(this))->Push(mpStatePath);
}

void ItemUOMState::AddUnit(const std::string& unit)
{
    if (!unit.empty() && !mKnownUnits.count(unit))
        newUnits.insert(unit);
}

void ItemUOMState::OnEndElement()
{
    if (!IsElement("vopr-extract"))
        return;
    for (const std::string& unit : newUnits)
        CmdLineWrite(CmdLineAddQuotedValue(CmdLineBegin("addUom"), unit), mOut);
    for (const auto& [item, conversion] : conversions) {
        // tav_ui refuses an empty commodity name and would abandon the whole model's load.
        const std::string name = mNameHandler.CommodityName(item);
        if (name.empty()) {
            ConnectorLog::Warning(1, "Unit conversion of unknown item \"" + item + "\" to \"" + conversion.uom +
                                         "\" skipped.");
            continue;
        }
        CmdLine line = CmdLineBegin("addUomToCommodity");
        CmdLineAddTaggedValue(line, "commodityName", name);
        CmdLineAddTaggedValue(line, "commodityId", item);
        CmdLineAddTaggedValue(line, "uom", conversion.uom);
        CmdLineAddTaggedValue(line, "planningFactor", conversion.planningFactor);
        CmdLineAddTaggedValue(line, "uomFactor", conversion.uomFactor);
        CmdLineWrite(line, mOut);
    }
}

ItemUOMListState::ItemUOMListState(ItemUOMState* pTop) : XmlImportState("itemUomList"), mpTop(pTop) {}

void ItemUOMListState::OnStartElement()
{
    if (IsElement("itemUom"))
        (new ItemUOMEachState(mpTop))->Push(mpStatePath);
}

ItemUOMEachState::ItemUOMEachState(ItemUOMState* pTop)
    : XmlImportState("itemUom"), mpTop(pTop), reverseFactors(pTop->ReverseFactors())
{
}

void ItemUOMEachState::OnEndElement()
{
    if (IsElement("itemCode")) {
        conversion.itemCode = Text();
    } else if (IsElement("toUom")) {
        conversion.uom = Text();
        mpTop->AddUnit(conversion.uom);
    } else if (IsElement("factor")) {
        factorGiven = true;
        if (!reverseFactors) {
            // tav_ui would read text that is not a number as 0: a factor is refused as the
            // reversal refuses it, and one with words after its number is written as that number.
            const double factor = TextAsDouble();
            conversion.planningFactor = IsPlainNumber(Text()) ? Text() : ShortestForm(factor);
        } else {
            const double factor = TextAsDouble();
            zeroFactor = factor == 0;
            if (!zeroFactor)
                conversion.planningFactor = SixDecimals(1 / factor);
        }
    } else if (IsElement("itemUom")) {
        if (!factorGiven) {
            ConnectorLog::Warning(1, "Item unit conversion of item \"" + conversion.itemCode + "\" to \"" +
                                         conversion.uom + "\" has no factor; conversion skipped.");
            return;
        }
        if (zeroFactor) {
            ConnectorLog::Warning(1, "Item unit factor 0 of item \"" + conversion.itemCode + "\" to \"" +
                                         conversion.uom + "\" cannot be reversed; conversion skipped.");
            return;
        }
        conversion.uomFactor.assign(1, '1');  // not = "1": GCC 12 reports a false -Wrestrict there
        mpTop->AddConversion(conversion);
    }
}

}  // namespace tav
