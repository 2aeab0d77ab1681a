// The Root package states: collecting parameters, storing them in ConnectorParameters and writing
// the model's root line.
#include "connector/parseStates/rootstate.h"

#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/connectorparameters.h"
#include "foundation/util/connectorlog.h"
#include "foundation/util/kefexception.h"
#include "foundation/util/kefhelpers.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

// Reads the "configRules" element into one name-to-value map and, when that element ends, turns
// the map into settings and output lines. Page and parameter states share a pointer to the map
// owned by the root state, so nesting depth makes no difference to where a value lands.
// ApplyParameters then walks the map once, checks and stores the values it knows, and passes the
// rest on as tags of the "addroot" line. Defaults that depend on several parameters are settled
// only after that walk, and the lines are written last.
std::uint32_t ParseUnsigned(const std::string& text)
{
    // strtoull sets errno on overflow but does not reset it on success, so a leftover ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose: "0x10" gives 16, "010" gives 8 and "10" gives 10.
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    // The end check refuses trailing text such as "12a". A minus sign needs its own test because
    // strtoull accepts it and wraps: "-18446744073709551615" would come back as 1 and pass the
    // range check.
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE ||
        value > std::numeric_limits<std::uint32_t>::max() || text.find('-') != std::string::npos)
        throw KefException("Value not a valid unsigned int: " + text);
    return static_cast<std::uint32_t>(value);
}

namespace tav {

namespace {
// Accepts an ASCII letter or underscore followed by letters, digits and underscores: "_x1" passes,
// while "2nd", "a-b" and the empty name do not. The ranges are spelled out so that the locale has
// no say.
bool IsTagName(const std::string& name)
{
    if (name.empty())
        return false;
    auto letter = [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_'; };
    if (!letter(name[0]))
        return false;
    for (char ch : name)
        if (!letter(ch) && !(ch >= '0' && ch <= '9'))
            return false;
    return true;
}

// A switch given a word that is no boolean ("ture", "maybe") is refused: reading it as false
// would silently build a different model.
bool ReadsTrue(const std::string& key, const std::string& text)
{
    if (!isBoolean(text))
        throw KefException("Invalid configRules: parameter \"" + key + "\" must be one of true, false, yes, no, y or n, not \"" +
                           text + "\".");
    return ToBoolean(text);
}

void Warn(const std::string& message)
{
    ConnectorLog::Warning(1, message);
}
}  // namespace

// Entries handed in through the initial map count like parameters read earlier: the document may
// repeat them with the same value, but a different value throws.
RootState::RootState(std::ostream& out, ParameterMap initial, std::string baseCurrencyText,
                     std::string currencyModelText)
    : XmlImportState("configRules"), mOut(out), parameters(std::move(initial)),
      baseCurrency(std::move(baseCurrencyText)), currencyModel(std::move(currencyModelText))
{
}

void RootState::OnStartElement()
{
    if (IsElement("page"))
        (new PageState(&parameters))->Push(mpStatePath);
}

void RootState::OnEndElement()
{
    if (IsElement("configRules"))
        ApplyParameters();
}

// A refused value throws out of the loop, before this method writes to the output; settings of
// names already visited stay changed by then.
void RootState::ApplyParameters()
{
    ConnectorParameters& params = ConnectorParameters::Instance();
    CmdLine line = CmdLineBegin("addroot");
    bool hasContent = false;
    bool baseCurrencyGiven = false;
    bool currencyForecastGiven = false;
    bool currencyModelGiven = false;
    std::string userMessage;

    // The map yields names in sorted order, so tags follow that order and not the document's:
    // "appServerURL" comes before "tavPublishOnClient".
    for (const auto& [key, value] : parameters) {
        if (key == "concatenator") {
            params.SetConcatenator(value);
        } else if (key == "connectorPrecision") {
            // Each decimal costs a character on every later number: a wild value would make
            // every line of the process unreadably long.
            const std::uint32_t precision = ParseUnsigned(value);
            if (precision > kMaxCmdLinePrecision)
                throw KefException("Value not a valid unsigned int: " + value);
            CmdLineSetPrecision(precision);
        } else if (key == "optimizationType") {
            params.SetOptimizationType(value);
        } else if (key == "tavPublishOnClient") {
            params.tavPublishOnClient = ReadsTrue(key, value);
            CmdLineAddTaggedValue(line, "localPublish", params.tavPublishOnClient);
        } else if (key == "useConstantBuckets") {
            params.useConstantBuckets = ReadsTrue(key, value);
        } else if (key == "transportationCapacityBy") {
            params.SetTransportationCapacityBy(value);
        } else if (key == "brokerName") {
            params.brokerName = value;
        } else if (key == "currencyForecast") {
            params.currencyForecast = value;
            currencyForecastGiven = true;
        } else if (key == "baseCurrency") {
            params.baseCurrency = value;
            // Kept for the checks after the loop, which need both this value and whether
            // currencyForecast was given.
            baseCurrency = value;
            baseCurrencyGiven = true;
        } else if (key == "currencyModel") {
            // Brought to one spelling, so "yes" and "y" are both held as "True" until the tag is
            // added after the loop.
            currencyModel = ReadsTrue(key, value) ? "True" : "False";
            currencyModelGiven = true;
        } else if (key == "manufactureBatch") {
            params.manufactureBatch = ReadsTrue(key, value);
        } else if (key == "storageNodeType") {
            params.SetStorageNodeType(value);
        } else if (key == "baseDemand") {
            params.baseDemand = value;
        } else if (key == "demand1") {
            params.demand1 = value;
        } else if (key == "demand2") {
            params.demand2 = value;
        } else if (key == "baseSafety") {
            params.baseSafety = value;
        } else if (key == "safetyStock1") {
            params.safetyStock1 = value;
        } else if (key == "safetyStock2") {
            params.safetyStock2 = value;
        } else if (key == "appServerURL") {
            // An empty address leaves the stored setting as it was, yet the tag is still added.
            // ParameterState drops empty values, so this case arises only with a map filled
            // elsewhere.
            if (!value.empty())
                params.appServerURL = value;
            CmdLineAddTaggedValue(line, "appServerURL", value);
            hasContent = true;
        } else if (key == "usrmessage") {
            // Held back because the message gets a line of its own after the root line.
            userMessage = value;
        } else if (!IsTagName(key)) {
            // The name would stand between the tag brackets: only plain identifiers may, so that
            // no parameter name can close the tag early or add values of its own.
            Warn("Invalid configRules: parameter name \"" + key + "\" is not a valid tag name. Skipped.");
        } else if (isBoolean(value)) {
            // Unknown names with a boolean value are passed on as a boolean, so "yes" and "true"
            // give the same tag. This one name is left out of the line when its value is boolean.
            if (key != "useConstantBucket") {
                CmdLineAddTaggedValue(line, key, ToBoolean(value));
                hasContent = true;
            }
        } else {
            CmdLineAddTaggedValue(line, key, value);
            hasContent = true;
        }
    }

    // Only a parameter in the map counts as given. A base currency passed to the constructor does
    // not prevent "Default" from being used here.
    if (!baseCurrencyGiven || baseCurrency.empty()) {
        Warn("Invalid configRules: baseCurrency parameter is not provided or is empty.");
        params.baseCurrency = "Default";
        CmdLineAddTaggedValue(line, "baseCurrency", "Default");
        hasContent = true;
    }
    // The settings object is shared and outlives this state, so the forecast is cleared lest a
    // value from an earlier pass remain. The branch below excludes the "Default" case above, so
    // the line gets at most one baseCurrency tag from here.
    if (!currencyForecastGiven) {
        Warn("Invalid configRules: currencyForecast parameter is not provided.");
        params.currencyForecast.clear();
    } else if (baseCurrencyGiven && !baseCurrency.empty()) {
        params.baseCurrency = baseCurrency;
        CmdLineAddTaggedValue(line, "baseCurrency", baseCurrency);
        // Without the parameter the model is "False", whatever text the constructor was given.
        if (!currencyModelGiven) {
            Warn("Invalid configRules: currencyModel parameter is not provided.");
            currencyModel = "False";
        }
        CmdLineAddTaggedValue(line, "currencymodel", ToBoolean(currencyModel));
        hasContent = true;
    }
    if (params.baseDemand.empty())
        Warn("Invalid configRules: baseDemand parameter is not provided.");
    if (params.baseSafety.empty())
        Warn("Invalid configRules: baseSafety parameter is not provided.");
    CmdLineAddTaggedValue(line, "storageNodeType", params.storageNodeType);
    CmdLineAddTaggedValue(line, "showProfit", params.optimizationType == "profit");
    // The two tags just added do not count as content. With a base currency, no forecast and no
    // passed-on parameter, hasContent is still false and no root line appears.
    if (hasContent)
        CmdLineWrite(line, mOut);

    if (!userMessage.empty())
        CmdLineWriteAndFree(mOut, CmdLineAddQuotedValue(CmdLineBegin("usrmessage"), userMessage));
}

PageState::PageState(ParameterMap* pParameters) : XmlImportState("page"), mpParameters(pParameters) {}

// Inner pages get the same map pointer, so equal names on different pages meet in one entry. The
// name is an attribute and is taken at the start of the element, whereas the value is its text and
// is known only at the end.
void PageState::OnStartElement()
{
    if (IsElement("page"))
        (new PageState(mpParameters))->Push(mpStatePath);
    else if (IsElement("parameter"))
        (new ParameterState(mpParameters, XmlGetRequiredAttribute(Attributes(), "name")))->Push(mpStatePath);
}

ParameterState::ParameterState(ParameterMap* pParameters, std::string parameterName)
    : XmlImportState("parameter"), mpParameters(pParameters), name(std::move(parameterName))
{
}

void ParameterState::OnEndElement()
{
    if (!IsElement("parameter"))
        return;
    const std::string& value = Text();
    // An empty parameter leaves no entry and is therefore treated as not given: an empty
    // baseCurrency ends up as "Default".
    if (value.empty())
        return;
    // emplace leaves an existing entry untouched and returns it, which allows the comparison
    // below: "A" followed by "A" is accepted, "A" followed by "B" throws.
    const auto [found, added] = mpParameters->emplace(name, value);
    // Which of two different values the deployment meant cannot be told: taking either would
    // silently build a model the other one did not ask for.
    if (!added && found->second != value)
        throw KefException("Invalid configRules: parameter \"" + name + "\" is given twice, as \"" + found->second +
                           "\" and as \"" + value + "\".");
}

}  // namespace tav
