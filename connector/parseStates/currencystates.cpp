// Currency forecast states: finding the chosen forecast, reading its currencies and buckets, and
// the "addcurrency" lines against the base currency.
#include "connector/parseStates/currencystates.h"

#include "connector/parseStates/cmdline.h"
#include "foundation/util/connectorlog.h"
#include "foundation/util/kefdate.h"
#include "foundation/util/kefexception.h"

#include <charconv>

namespace tav {

// Converts one chosen currency forecast into rates against a base currency. CurrencyState skips
// everything until a currencyForecastCode matches, then fills currentCurrency, with
// ConversionBucketState adding the dates and values of its buckets. A finished currency is checked
// against the horizon and stored; the lines are written when the forecast ends. Errors that make
// the result unusable go through Fail, which logs the message and throws it, while blank elements
// give a warning.
void CurrencyState::Fail(const std::string& message)
{
    ConnectorLog::Error(1, message);
    throw KefException(message);
}

// The stream and both names are held by reference, so the caller's objects must outlive this
// state.
CurrencyState::CurrencyState(std::ostream& out, const PeriodHorizon& periodHorizon,
                             const std::string& currencyForecast, const std::string& baseCurrency)
    : XmlImportState("vopr-extract"), mOut(out), mCurrencyForecast(currencyForecast), mBaseCurrency(baseCurrency),
      horizonSize(periodHorizon.expectedPeriods)
{
    if (currencyForecast.empty() || baseCurrency.empty())
        Fail("Invalid Currency State: currencyForecast and/or baseCurrency parameters are not provided or are "
             "empty.");
}

void CurrencyState::OnStartElement()
{
    if (forecastDone || !forecastFound)
        return;
    if (IsElement("currency")) {
        currentCurrency.Clear();
    } else if (IsElement("currencyList")) {
        currencies.clear();
        baseRates.clear();
    } else if (IsElement("bucketList")) {
        // The child state writes straight into currentCurrency, so that member must stay in place
        // while the bucket list is read.
        currentCurrency.ClearBuckets();
        (new ConversionBucketState(&currentCurrency))->Push(mpStatePath);
    }
}

void CurrencyState::OnEndElement()
{
    if (forecastDone)
        return;
    if (!forecastFound) {
        // Reaching the end of the list in this branch means no code matched. A forecast already
        // written cannot get here, because forecastDone returns first.
        if (IsElement("currencyForecastList"))
            Fail("Invalid Currency State: currencyForecast was not found <" + mCurrencyForecast + ">.");
        if (IsElement("currencyForecastCode") && !Text().empty() && Text() == mCurrencyForecast) {
            forecastFound = true;
            currentCurrency.Clear();
        }
        return;
    }
    if (IsElement("currencyForecastName")) {
        if (Text().empty())
            ConnectorLog::Warning(1, "currencyForecastName element is empty.");
        else
            currencyForecastName = Text();
    } else if (IsElement("currencyCode")) {
        if (Text().empty()) {
            ConnectorLog::Warning(1, "currencyCode element is empty.");
        } else {
            currentCurrency.currencyCode = Text();
            if (Text() == mBaseCurrency)
                baseCurrencyFound = true;
        }
    } else if (IsElement("currencyName")) {
        if (Text().empty())
            ConnectorLog::Warning(1, "currencyName element is empty.");
        else
            currentCurrency.currencyName = Text();
    } else if (IsElement("currency")) {
        // Code and name were cleared when the currency started, so an empty one here was missing
        // or blank in this very element.
        if (currentCurrency.currencyName.empty() || currentCurrency.currencyCode.empty())
            Fail("Invalid Currency State: One or more parameters in currency element are empty.");
        // Blank dates and values are skipped with a warning, which leaves their vector short. With
        // 12 periods, one blank startDate gives 11 entries and stops the import here.
        // WriteCurrencies relies on this check when it indexes by period.
        if (currentCurrency.startDates.size() != horizonSize || currentCurrency.endDates.size() != horizonSize ||
            currentCurrency.conversions.size() != horizonSize)
            Fail("Invalid Currency State: Number of buckets in currency element does not match the horizons's "
                 "size for <" + currentCurrency.currencyCode + ">.");
        // The base currency may stand anywhere in the list, so its rates are kept aside and the
        // division waits until the whole forecast has been read.
        if (currentCurrency.currencyCode == mBaseCurrency)
            baseRates = currentCurrency.conversions;
        currencies.push_back(currentCurrency);
    } else if (IsElement("currencyForecast")) {
        // A horizon of 0 periods also ends here, since the base rates are then empty.
        if (!baseCurrencyFound || baseRates.empty())
            Fail("Invalid Currency State: baseCurrency was not found within <" + mCurrencyForecast +
                 "> currencyForecast.");
        WriteCurrencies();
        forecastFound = false;
        forecastDone = true;
    }
}

namespace {
// A rate at the line precision when that reads back as the same rate, else with as many digits as
// it takes: a small rate must not become 0.00, which the model would read as 1.
std::string RateText(double rate)
{
    // In fixed notation the largest double has 309 digits before the point and the shortest text
    // of a tiny one about 330 characters, so 400 leaves room for both.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, rate, std::chars_format::fixed,
                                static_cast<int>(CmdLinePrecision()));
    double back = 0;
    std::from_chars(buffer, result.ptr, back);
    // With a precision of 2, 1.25 becomes "1.25" and is kept; 0.004 becomes "0.00", reads back as
    // 0 and is printed again as "0.004".
    if (back != rate)
        result = std::to_chars(buffer, buffer + sizeof buffer, rate, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}
}  // namespace

void CurrencyState::WriteCurrencies()
{
    for (const CurrencyRecord& currency : currencies) {
        for (std::uint32_t i = 0; i < horizonSize; ++i) {
            if (baseRates.size() != currency.conversions.size())
                Fail("Invalid baseCurrency conversion rates size found within <" + mCurrencyForecast +
                     "> currencyForecast.");
            if (baseRates[i] == 0.0)
                Fail("Invalid conversion rate of 0.0 found for the baseCurrency within <" + mCurrencyForecast +
                     "> currencyForecast.");
            CmdLine line = CmdLineBegin("addcurrency");
            CmdLineAddTaggedValue(line, "currencyName", currency.currencyName);
            CmdLineAddTaggedValue(line, "currencyCode", currency.currencyCode);
            CmdLineAddTaggedValue(line, "period", currency.startDates[i]);
            // A currency at 3.0 against a base of 1.5 gives 2. The base currency itself gives 1.
            const double rate = currency.conversions[i] / baseRates[i];
            // The negated test also catches a NaN, which "rate <= 0.0" would let through. The line
            // is still written after the warning.
            if (!(rate > 0.0))
                ConnectorLog::Warning(1, "Conversion rate " + RateText(rate) + " of <" + currency.currencyCode +
                                             "> in period " + currency.startDates[i] + " is not above 0.");
            CmdLineAddTaggedValue(line, "conversionRate", RateText(rate));
            mOut << line.Text() << '\n';
        }
    }
    mOut.flush();
}

ConversionBucketState::ConversionBucketState(CurrencyRecord* pCurrency)
    : XmlImportState("bucketList"), mpCurrency(pCurrency)
{
    mpCurrency->ClearBuckets();
}

void ConversionBucketState::OnStartElement()
{
    if (!IsElement("bucket"))
        return;
    // A blank date adds no entry instead of a placeholder, so the count check at the end of the
    // currency notices the gap.
    const std::string& start = XmlGetRequiredAttribute(Attributes(), "startDate");
    if (start.empty())
        ConnectorLog::Warning(1, "CurrencyPackage - startDate in bucket is empty.");
    else
        mpCurrency->startDates.push_back(KefDate(start).ToString());
    const std::string& end = XmlGetRequiredAttribute(Attributes(), "endDate");
    if (end.empty())
        ConnectorLog::Warning(1, "CurrencyPackage - endDate in bucket is empty.");
    else
        mpCurrency->endDates.push_back(KefDate(end).ToString());
}

void ConversionBucketState::OnEndElement()
{
    if (!IsElement("conversion"))
        return;
    if (Text().empty())
        ConnectorLog::Warning(1, "CurrencyPackage - conversion element in bucket is empty.");
    else
        mpCurrency->conversions.push_back(TextAsDouble());
}

}  // namespace tav
