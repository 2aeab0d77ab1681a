// Currency states: the chosen forecast's currencies as "addcurrency" lines against the base
// currency, the parameter check, and the errors that end the package.
#include "statefixture.h"

#include "connector/parseStates/currencystates.h"
#include "connector/parseStates/translator.h"

namespace {

using statetest::Strings;

// Builds one currency element with a bucket per rate, each ending where the next starts: {"2",
// "4"} gives January and February 2024. Bucket i reads kStarts[i + 1], so the four dates allow at
// most three rates.
std::string Currency(const std::string& code, const std::string& name, const std::vector<std::string>& rates)
{
    static const char* const kStarts[] = {"2024-01-01", "2024-02-01", "2024-03-01", "2024-04-01"};
    std::string text = "<currency><currencyCode>" + code + "</currencyCode><currencyName>" + name +
                       "</currencyName><bucketList>";
    for (std::size_t i = 0; i < rates.size(); ++i)
        text += std::string("<bucket startDate=\"") + kStarts[i] + "\" endDate=\"" + kStarts[i + 1] +
                "\"><conversion>" + rates[i] + "</conversion></bucket>";
    return text + "</bucketList></currency>";
}

// Puts the code before the currency list. The order counts, because currencies are taken only once
// the code read so far matches the chosen forecast.
std::string Forecast(const std::string& code, const std::string& currencies)
{
    return "<currencyForecast><currencyForecastCode>" + code + "</currencyForecastCode><currencyForecastName>Plan"
           "</currencyForecastName><currencyList>" + currencies + "</currencyList></currencyForecast>";
}

std::string CurrencyDocument(const std::string& forecasts)
{
    return "<vopr-extract><currencyForecastList>" + forecasts + "</currencyForecastList></vopr-extract>";
}

// Takes the rate as text, so that a test fixes the exact digits written and not just the number.
std::string Line(const char* name, const char* code, const char* period, const char* rate)
{
    return std::string("addcurrency <currencyName> \"") + name + "\" <currencyCode> \"" + code + "\" <period> \"" +
           period + "\" <conversionRate> \"" + rate + "\"";
}

// Every test starts with forecast F1, base currency B and a horizon of two periods, and changes
// only what it is about. The translator is kept between runs within a test, while lines holds the
// output of the latest run alone.
class CurrencyStatesTest : public statetest::StateTest {
protected:
    CurrencyStatesTest()
    {
        // Must equal the number of filled conversions per currency, or the state reports a bucket
        // count that does not match the horizon.
        translator.periodHorizon.expectedPeriods = 2;
        ConnectorParameters::Instance().currencyForecast = "F1";
        ConnectorParameters::Instance().baseCurrency = "B";
    }

    std::string RunText(const std::string& xml)
    {
        return ParseText(xml, [&](std::ostream& out) { return translator.CreateCurrencyState(out); });
    }

    // Leaves out log lines that begin with "Trace", so tests can compare the complete list of
    // warnings and errors. Searching backwards from position 0 can match only at the start of a
    // line.
    Strings Messages() const
    {
        Strings found;
        for (const std::string& line : log)
            if (line.rfind("Trace", 0) != 0)
                found.push_back(line);
        return found;
    }

    // Base B has rate 1 in both periods, so under it the rates of A come out as given.
    const std::string twoCurrencies = Currency("A", "Crown", {"2", "4"}) + Currency("B", "Mark", {"1", "1"});
    tav::Translator translator;
};

TEST_F(CurrencyStatesTest, RatesAgainstTheBaseCurrency)
{
    ASSERT_EQ(RunText(CurrencyDocument(Forecast("F1", twoCurrencies))), "ok");
    EXPECT_EQ(lines, (Strings{Line("Crown", "A", "2024-01-01", "2.00"), Line("Crown", "A", "2024-02-01", "4.00"),
                              Line("Mark", "B", "2024-01-01", "1.00"), Line("Mark", "B", "2024-02-01", "1.00")}));

    // Each rate is divided by the base currency's rate of the same period. With A as base, A gives
    // 2/2 and 4/4, while B gives 1/2 = 0.50 and 1/4 = 0.25.
    ConnectorParameters::Instance().baseCurrency = "A";
    ASSERT_EQ(RunText(CurrencyDocument(Forecast("F1", twoCurrencies))), "ok");
    EXPECT_EQ(lines, (Strings{Line("Crown", "A", "2024-01-01", "1.00"), Line("Crown", "A", "2024-02-01", "1.00"),
                              Line("Mark", "B", "2024-01-01", "0.50"), Line("Mark", "B", "2024-02-01", "0.25")}));
}

// Rates keep the line precision when it reads back as the same rate, else as many digits as the
// rate needs: 0.004 must not become "0.00", which the model reads as 1. A rate not above 0 is
// written with a warning.
TEST_F(CurrencyStatesTest, SmallRatesKeepTheirValue)
{
    struct Case {
        const char* rate;
        const char* written;
    };
    // At two decimals 0.5 reads back unchanged from "0.50", so it keeps that form; 0.125 would
    // not, so it gets its third digit.
    const Case cases[] = {{"0.004", "0.004"}, {"0.0067", "0.0067"}, {"0.5", "0.50"},
                          {"3", "3.00"},      {"0.125", "0.125"},   {"1234.5678", "1234.5678"}};
    // The base rate is 1, so the division leaves the rate under test as it is, and the first line
    // written shows it.
    for (const Case& c : cases) {
        ASSERT_EQ(RunText(CurrencyDocument(Forecast("F1", Currency("A", "Crown", {c.rate, "1"}) +
                                                      Currency("B", "Mark", {"1", "1"})))),
                  "ok");
        EXPECT_EQ(lines.front(), Line("Crown", "A", "2024-01-01", c.written)) << c.rate;
        EXPECT_TRUE(Messages().empty()) << c.rate;
    }
    // Rates of 0 and -2 in a currency other than the base are only warned about, once per period,
    // and the run still ends well. A zero rate of the base currency is an error instead.
    ASSERT_EQ(RunText(CurrencyDocument(Forecast("F1", Currency("A", "Crown", {"0", "-2"}) + Currency("B", "Mark", {"1", "1"})))),
              "ok");
    EXPECT_EQ(lines.front(), Line("Crown", "A", "2024-01-01", "0.00"));
    EXPECT_EQ(Messages(), (Strings{"Warning(1): Conversion rate 0.00 of <A> in period 2024-01-01 is not above 0.",
                                   "Warning(1): Conversion rate -2.00 of <A> in period 2024-02-01 is not above 0."}));
}

TEST_F(CurrencyStatesTest, OnlyTheFirstChosenForecastIsRead)
{
    // Both neighbours would show if they were read: F0 has a zero base rate, which would stop the
    // run, and the second F1 has a base rate of 3, which would change the quotients or add lines.
    const std::string other = Forecast("F0", Currency("B", "Mark", {"0", "0"}));
    const std::string later = Forecast("F1", Currency("B", "Mark", {"3", "3"}));
    ASSERT_EQ(RunText(CurrencyDocument(other + Forecast("F1", twoCurrencies) + later)), "ok");
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.front(), Line("Crown", "A", "2024-01-01", "2.00"));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CurrencyStatesTest, ErrorsEndThePackage)
{
    // The list comes before the code, so its currencies are passed over. The code still counts as
    // found afterwards, which is why the error names the missing base currency and not the
    // forecast.
    const std::string codeLast = "<currencyForecast><currencyList>" + twoCurrencies +
                                 "</currencyList><currencyForecastCode>F1</currencyForecastCode></currencyForecast>";
    // An empty conversion does not count as a bucket, so {"2", ""} fails the horizon check just
    // like {"2"}. A text that is no number fails on reading, and a missing endDate attribute is an
    // error where an empty one only gives a warning.
    const struct {
        std::string xml;
        std::string message;
    } cases[] = {
        {CurrencyDocument(Forecast("F0", twoCurrencies)), "Invalid Currency State: currencyForecast was not found <F1>."},
        {CurrencyDocument(codeLast), "Invalid Currency State: baseCurrency was not found within <F1> currencyForecast."},
        {CurrencyDocument(Forecast("F1", Currency("A", "Crown", {"2", "4"}))),
         "Invalid Currency State: baseCurrency was not found within <F1> currencyForecast."},
        {CurrencyDocument(Forecast("F1", Currency("A", "", {"2", "4"}))),
         "Invalid Currency State: One or more parameters in currency element are empty."},
        {CurrencyDocument(Forecast("F1", Currency("A", "Crown", {"2"}))),
         "Invalid Currency State: Number of buckets in currency element does not match the horizons's size for <A>."},
        {CurrencyDocument(Forecast("F1", Currency("A", "Crown", {"2", ""}))),
         "Invalid Currency State: Number of buckets in currency element does not match the horizons's size for <A>."},
        {CurrencyDocument(Forecast("F1", Currency("A", "Crown", {"2", "x"}))), "Value not a double: x"},
        {CurrencyDocument(Forecast("F1", "<currency><bucketList><bucket startDate=\"2024-01-01\"/></bucketList></currency>")),
         "Required attribute not found: endDate"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunText(c.xml), c.message) << c.xml;
        // Nothing is written even when currency A was read completely, because its rates cannot be
        // worked out before the base currency is known.
        EXPECT_TRUE(lines.empty()) << c.xml;
    }
}

TEST_F(CurrencyStatesTest, ZeroBaseRateStopsAtItsPeriod)
{
    // Each currency here has three rates, so the horizon is raised from the fixture's two to pass
    // the bucket count check.
    translator.periodHorizon.expectedPeriods = 3;
    const std::string currencies = Currency("A", "Crown", {"2", "4", "6"}) + Currency("B", "Mark", {"1", "2", "0"});
    EXPECT_EQ(RunText(CurrencyDocument(Forecast("F1", currencies))),
              "Invalid conversion rate of 0.0 found for the baseCurrency within <F1> currencyForecast.");
    // Lines are written currency by currency and period by period: A gives 2/1 = 2.00 and 4/2 =
    // 2.00, then stops at 6/0. The two lines already written remain, and B is never reached.
    EXPECT_EQ(lines, (Strings{Line("Crown", "A", "2024-01-01", "2.00"), Line("Crown", "A", "2024-02-01", "2.00")}));
}

TEST_F(CurrencyStatesTest, EmptyTextsAreWarned)
{
    // Empty texts and attributes do not stop the reading at once. Each gives its own warning, and
    // the currency as a whole is refused afterwards.
    const std::string empty = "<currency><currencyCode></currencyCode><currencyName></currencyName><bucketList>"
                              "<bucket startDate=\"\" endDate=\"\"><conversion></conversion></bucket></bucketList>"
                              "</currency>";
    // The empty first code neither selects the forecast nor gives a warning; the second one, F1,
    // selects it. The self-closed name counts as empty, like an element without text.
    const std::string xml = "<vopr-extract><currencyForecastList><currencyForecast><currencyForecastCode>"
                            "</currencyForecastCode><currencyForecastCode>F1</currencyForecastCode>"
                            "<currencyForecastName/><currencyList>" + empty + "</currencyList></currencyForecast>"
                            "</currencyForecastList></vopr-extract>";
    EXPECT_EQ(RunText(xml), "Invalid Currency State: One or more parameters in currency element are empty.");
    // Warnings come in document order. The error that ends the parse is logged last, with the same
    // text that RunText returns.
    EXPECT_EQ(Messages(), (Strings{"Warning(1): currencyForecastName element is empty.",
                                   "Warning(1): currencyCode element is empty.",
                                   "Warning(1): currencyName element is empty.",
                                   "Warning(1): CurrencyPackage - startDate in bucket is empty.",
                                   "Warning(1): CurrencyPackage - endDate in bucket is empty.",
                                   "Warning(1): CurrencyPackage - conversion element in bucket is empty.",
                                   "Error(1): Invalid Currency State: One or more parameters in currency element "
                                   "are empty."}));
}

TEST_F(CurrencyStatesTest, MissingParametersRefuseTheState)
{
    for (const char* which : {"currencyForecast", "baseCurrency"}) {
        // The reset drops the values set by the fixture's constructor, so both parameters are set
        // anew and exactly one is empty in each pass.
        ConnectorParameters::ResetInstance();
        ConnectorParameters& parameters = ConnectorParameters::Instance();
        // Comparing with a std::string compares the characters; two plain literals would compare
        // their addresses.
        parameters.currencyForecast = which == std::string("currencyForecast") ? "" : "F1";
        parameters.baseCurrency = which == std::string("baseCurrency") ? "" : "B";
        // The same document succeeds when both parameters are set, so the refusal can come only
        // from the empty one.
        EXPECT_EQ(RunText(CurrencyDocument(Forecast("F1", twoCurrencies))),
                  "Invalid Currency State: currencyForecast and/or baseCurrency parameters are not provided or are "
                  "empty.") << which;
        EXPECT_TRUE(lines.empty());
    }
}

}  // namespace
