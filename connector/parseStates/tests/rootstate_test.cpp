// The Root package: parameters into ConnectorParameters and the builder's precision, the root line
// and its warnings, the page/parameter structure read from XML, and the refused inputs.
#include "connector/parseStates/rootstate.h"
#include "logcapture.h"

#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/connectorparameters.h"
#include "foundation/xml/xmlsaxparser.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using testlog::LogCapture;
using Strings = std::vector<std::string>;

// Ends in a slash because Parse() appends the bare file name.
const std::string kRoot = std::string(TAV_TESTDATA_DIR) + "/connector/writer/root/";
// The exact warning texts for absent parameters, shared by the tests below. The expected lists are
// compared in order: currency, then forecast or model, then demand and safety.
const std::string kNoBaseDemand = "Warning(1): Invalid configRules: baseDemand parameter is not provided.";
const std::string kNoBaseSafety = "Warning(1): Invalid configRules: baseSafety parameter is not provided.";
const std::string kNoForecast = "Warning(1): Invalid configRules: currencyForecast parameter is not provided.";
const std::string kNoBaseCurrency =
    "Warning(1): Invalid configRules: baseCurrency parameter is not provided or is empty.";
const std::string kNoModel = "Warning(1): Invalid configRules: currencyModel parameter is not provided.";

// An empty text gives an empty list and a final line end adds no entry, so an empty result means
// that nothing was written. A blank line in the middle would be kept and show up in a comparison.
Strings SplitLines(const std::string& text)
{
    std::istringstream in(text);
    Strings lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The code under test changes two things that outlive a test: the ConnectorParameters instance and
// the number precision of the command lines. The fixture resets the first before and after each
// test and puts the second back at the end.
class RootStateTest : public ::testing::Test {
protected:
    RootStateTest() { ConnectorParameters::ResetInstance(); }
    ~RootStateTest() override
    {
        ConnectorParameters::ResetInstance();
        CmdLineSetPrecision(savedPrecision);
    }

    // Runs the end-of-document work on a parameter map; fills lines and warnings.
    void Apply(const tav::ParameterMap& parameters)
    {
        std::ostringstream out;
        // Must exist before the state does its work, so that the warnings are captured.
        LogCapture log;
        tav::RootState state(out, parameters);
        state.ApplyParameters();
        warnings = log.Lines();
        lines = SplitLines(out.str());
    }

    // Parses a fixture file; returns the error text or "ok".
    std::string Parse(const std::string& file)
    {
        std::ostringstream out;
        LogCapture log;
        std::string result = "ok";
        // Only KefException is turned into a result; another exception would leave this method and
        // fail the test. The warnings and lines are collected after the catch, so they are filled
        // for a refused file too.
        try {
            XmlSaxParser parser;
            parser.Parse(kRoot + file, new tav::RootState(out), 0);
        } catch (const KefException& e) {
            result = e.Message();
        }
        warnings = log.Lines();
        lines = SplitLines(out.str());
        return result;
    }

    // Gives the refusal text of Apply(), or "ok" if the parameters were accepted. Several calls in
    // one test share the same ConnectorParameters instance, as only the fixture resets it.
    std::string ApplyError(const tav::ParameterMap& parameters)
    {
        try {
            Apply(parameters);
        } catch (const KefException& e) {
            return e.Message();
        }
        return "ok";
    }

    // Read when the fixture is built, before a test body can change the precision; the destructor
    // writes it back.
    std::uint32_t savedPrecision = CmdLinePrecision();
    Strings lines;
    Strings warnings;
};

TEST_F(RootStateTest, ProfitFixtureWritesTheRootLineAndStoresTheParameters)
{
    ASSERT_EQ(Parse("profit.xml"), "ok");
    // The optimization type "profit" shows up as showProfit "True"; the cases below that leave the
    // type out get "False".
    EXPECT_EQ(lines, Strings{"addroot <baseCurrency> \"USD\" <currencymodel> \"True\" "
                             "<storageNodeType> \"StorageCover\" <showProfit> \"True\""});
    // No currency warnings here, because the fixture file gives the base currency, the forecast
    // and the model.
    EXPECT_EQ(warnings, (Strings{kNoBaseDemand, kNoBaseSafety}));
    const ConnectorParameters& p = ConnectorParameters::Instance();
    EXPECT_EQ(p.baseCurrency, "USD");
    EXPECT_EQ(p.currencyForecast, "F1");
    EXPECT_EQ(p.optimizationType, "profit");
    EXPECT_EQ(p.storageNodeType, "StorageCover");
}

struct LineCase {
    // Becomes part of the test's name, so it must be unique and consist of letters, digits or
    // underscores, as GoogleTest requires.
    const char* title;
    tav::ParameterMap parameters;
    Strings lines;
    Strings warnings;
};

// Deriving from RootStateTest gives each case its own reset instance, so no case sees the
// parameters of another.
class RootLineTest : public RootStateTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(RootLineTest, LinesAndWarnings)
{
    Apply(GetParam().parameters);
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(warnings, GetParam().warnings);
}

// Tags follow the name order of the map, not the order written here. A baseCurrency alone gives no
// line: storageNodeType and showProfit only join a line that has other content. In
// OtherNamesAsTags, tavPublishOnClient "no" becomes localPublish "False" and zoneCount keeps its
// 12, while truth words are written as True or False, as the "y" of ok_2 shows. A
// useConstantBucket of "true" leaves no tag, but "x" is written as it stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, RootLineTest,
    ::testing::Values(
        LineCase{"OnlyConcatenatorAndStorageType",
                 {{"concatenator", "#"}, {"storageNodeType", "Storage"}},
                 {"addroot <baseCurrency> \"Default\" <storageNodeType> \"Storage\" <showProfit> \"False\""},
                 {kNoBaseCurrency, kNoForecast, kNoBaseDemand, kNoBaseSafety}},
        LineCase{"CurrencyWithoutModel",
                 {{"baseCurrency", "USD"}, {"currencyForecast", "F1"}},
                 {"addroot <baseCurrency> \"USD\" <currencymodel> \"False\" <storageNodeType> \"Storage\" "
                  "<showProfit> \"False\""},
                 {kNoModel, kNoBaseDemand, kNoBaseSafety}},
        LineCase{"BaseCurrencyAloneWritesNoLine", {{"baseCurrency", "USD"}}, {}, {kNoForecast, kNoBaseDemand, kNoBaseSafety}},
        LineCase{"PublishOnClientAloneGivesNoContent",
                 {{"baseCurrency", "USD"}, {"tavPublishOnClient", "YES"}, {"baseDemand", "D"}, {"baseSafety", "S"}},
                 {},
                 {kNoForecast}},
        LineCase{"OtherNamesAsTags",
                 {{"baseCurrency", "USD"},
                  {"baseDemand", "D"},
                  {"baseSafety", "S"},
                  {"planHorizonLock", "No"},
                  {"tavPublishOnClient", "no"},
                  {"useConstantBucket", "true"},
                  {"zoneCount", "12"},
                  {"appServerURL", "http://erp:1"}},
                 {"addroot <appServerURL> \"http://erp:1\" <planHorizonLock> \"False\" <localPublish> \"False\" "
                  "<zoneCount> \"12\" <storageNodeType> \"Storage\" <showProfit> \"False\""},
                 {kNoForecast}},
        LineCase{"UseConstantBucketWithAnotherWord",
                 {{"baseCurrency", "USD"}, {"useConstantBucket", "x"}},
                 {"addroot <useConstantBucket> \"x\" <storageNodeType> \"Storage\" <showProfit> \"False\""},
                 {kNoForecast, kNoBaseDemand, kNoBaseSafety}},
        LineCase{"UserMessageLine",
                 {{"baseCurrency", "USD"}, {"usrmessage", "Plan A"}},
                 {"usrmessage \"Plan A\""},
                 {kNoForecast, kNoBaseDemand, kNoBaseSafety}},
        LineCase{"NamesThatAreNoTagsAreSkipped",
                 {{"baseCurrency", "USD"}, {"bad name", "1"}, {"a>\"x", "y"}, {"1st", "y"}, {"ok_2", "y"}},
                 {"addroot <ok_2> \"True\" <storageNodeType> \"Storage\" <showProfit> \"False\""},
                 {"Warning(1): Invalid configRules: parameter name \"1st\" is not a valid tag name. Skipped.",
                  "Warning(1): Invalid configRules: parameter name \"a>\"x\" is not a valid tag name. Skipped.",
                  "Warning(1): Invalid configRules: parameter name \"bad name\" is not a valid tag name. Skipped.",
                  kNoForecast, kNoBaseDemand, kNoBaseSafety}}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(RootStateTest, PlainParametersAndTruthWordsAreStored)
{
    // Truth words are read without regard to case, as "No", "TRUE" and "n" show. "Weight" is
    // accepted too and turns capacityByVolume off.
    Apply({{"tavPublishOnClient", "No"},
           {"useConstantBuckets", "TRUE"},
           {"manufactureBatch", "n"},
           {"transportationCapacityBy", "Weight"},
           {"brokerName", "B2"},
           {"demand1", "D1"},
           {"demand2", "D2"},
           {"safetyStock1", "S1"},
           {"safetyStock2", "S2"},
           {"appServerURL", "http://erp:1"}});
    const ConnectorParameters& p = ConnectorParameters::Instance();
    EXPECT_FALSE(p.tavPublishOnClient);
    EXPECT_TRUE(p.useConstantBuckets);
    EXPECT_FALSE(p.manufactureBatch);
    EXPECT_FALSE(p.capacityByVolume);
    // The five values differ, so the joined text would also reveal two of them being swapped.
    EXPECT_EQ(p.brokerName + p.demand1 + p.demand2 + p.safetyStock1 + p.safetyStock2, "B2D1D2S1S2");
    EXPECT_EQ(p.appServerURL, "http://erp:1");
    // The parameter is absent from the map, and applying the parameters then sets "Default".
    EXPECT_EQ(p.baseCurrency, "Default");
}

TEST_F(RootStateTest, PrecisionHoldsForLaterLines)
{
    // Three spellings of the same number, including one with a hexadecimal prefix. The precision
    // goes back to 2 before each, so that every spelling has to set 3 by itself.
    for (const char* text : {"3", "0x3", "03"}) {
        CmdLineSetPrecision(2);
        Apply({{"baseCurrency", "USD"}, {"connectorPrecision", text}});
        // This line is begun after the state is gone, yet 10000.0 is written with three decimals:
        // the precision belongs to the builder, not to the state.
        CmdLine later = CmdLineBegin("addnode");
        CmdLineAddTaggedValue(later, "max", 10000.0);
        EXPECT_EQ(CmdLineText(later), "addnode <max> \"10000.000\"") << text;
    }
    // 17 and 0 are the two ends of the accepted range.
    Apply({{"baseCurrency", "USD"}, {"connectorPrecision", "17"}});
    EXPECT_EQ(CmdLinePrecision(), 17u);
    Apply({{"baseCurrency", "USD"}, {"connectorPrecision", "0"}});
    EXPECT_EQ(CmdLinePrecision(), 0u);
}

TEST_F(RootStateTest, PrecisionOutsideZeroToSeventeenIsRefused)
{
    CmdLineSetPrecision(2);
    // Beside trailing letters, a sign and a blank, the list holds 4294967296, which is 2 to the
    // power of 32 and would wrap to 0 in 32 bits, and a number too large even for 64 bits. "0x" is
    // a prefix without digits.
    for (const char* text : {"3a", "18", "-1", "4294967296", "99999999999999999999", " ", "0x", "1e3"}) {
        EXPECT_EQ(ApplyError({{"connectorPrecision", text}}), std::string("Value not a valid unsigned int: ") + text);
        EXPECT_EQ(CmdLinePrecision(), 2u) << text;
        EXPECT_TRUE(lines.empty());
    }
}

TEST_F(RootStateTest, RefusedValueStopsBeforeLaterParametersAndWritesNoLine)
{
    // Name order: baseCurrency, concatenator, storageNodeType.
    EXPECT_EQ(ApplyError({{"baseCurrency", "USD"}, {"concatenator", "^^"}, {"storageNodeType", "StorageCover"}}),
              "concatenator is not set to one of these characters { ^ # | }");
    // baseCurrency sorts before the refused concatenator and is already stored. storageNodeType
    // sorts after it, so it still has its default "Storage" instead of "StorageCover".
    const ConnectorParameters& p = ConnectorParameters::Instance();
    EXPECT_EQ(p.baseCurrency, "USD");
    EXPECT_EQ(p.storageNodeType, "Storage");
    EXPECT_TRUE(lines.empty());
    // The names of the storage types must match in case as well.
    EXPECT_EQ(ApplyError({{"storageNodeType", "storage"}}),
              "storageNodeType must be set to one of 'Storage', 'StorageCover' or 'StorageCoverLocal'.");
}

TEST_F(RootStateTest, DamagedValuesAreRefusedNotReadAsDefaults)
{
    // A leading blank or a "1" does not pass as a truth word. Unlike the truth words, "Profit" and
    // "WEIGHT" are refused for their case alone.
    const std::pair<tav::ParameterMap, std::string> cases[] = {
        {{{"manufactureBatch", "ture"}},
         "Invalid configRules: parameter \"manufactureBatch\" must be one of true, false, yes, no, y or n, not \"ture\"."},
        {{{"tavPublishOnClient", "maybe"}},
         "Invalid configRules: parameter \"tavPublishOnClient\" must be one of true, false, yes, no, y or n, not "
         "\"maybe\"."},
        {{{"useConstantBuckets", " true"}},
         "Invalid configRules: parameter \"useConstantBuckets\" must be one of true, false, yes, no, y or n, not "
         "\" true\"."},
        {{{"baseCurrency", "USD"}, {"currencyForecast", "F1"}, {"currencyModel", "1"}},
         "Invalid configRules: parameter \"currencyModel\" must be one of true, false, yes, no, y or n, not \"1\"."},
        {{{"optimizationType", "Profit"}}, "optimizationType must be set to one of 'cost' or 'profit', not 'Profit'."},
        {{{"transportationCapacityBy", "WEIGHT"}},
         "transportationCapacityBy must be set to one of 'weight' or 'volume', not 'WEIGHT'."},
    };
    for (const auto& [parameters, message] : cases) {
        EXPECT_EQ(ApplyError(parameters), message);
        EXPECT_TRUE(lines.empty()) << message;
    }
    // After all six refusals the settings still have their defaults, so no damaged value was taken
    // for true or false on the way.
    const ConnectorParameters& p = ConnectorParameters::Instance();
    EXPECT_TRUE(p.manufactureBatch);
    EXPECT_TRUE(p.tavPublishOnClient);
    EXPECT_FALSE(p.useConstantBuckets);
    EXPECT_EQ(p.optimizationType, "cost");
    EXPECT_TRUE(p.capacityByVolume);
}

TEST_F(RootStateTest, ParameterGivenTwiceWithDifferentValuesIsRefused)
{
    EXPECT_EQ(Parse("twice.xml"), "Invalid configRules: parameter \"baseCurrency\" is given twice, as \"EUR\" and as \"GBP\".");
    EXPECT_TRUE(lines.empty());
    // Neither EUR nor GBP was stored, nor "Default", which applying the parameters would have set.
    // The file is refused before that step.
    EXPECT_EQ(ConnectorParameters::Instance().baseCurrency, "");
}

TEST_F(RootStateTest, PagesNestFirstValueWinsAndStrayElementsAreIgnored)
{
    ASSERT_EQ(Parse("structure.xml"), "ok");
    // The message has a line of its own after the root line. Quotes inside a value appear as
    // single ones, so they cannot end the quoted text early.
    EXPECT_EQ(lines, (Strings{"addroot <planHorizonLock> \"False\" <releaseNote> \"say 'hi'\" "
                              "<storageNodeType> \"Storage\" <showProfit> \"False\"",
                              "usrmessage \"first line addnode <type> 'Block'\""}));
    EXPECT_EQ(warnings, (Strings{kNoForecast, kNoBaseDemand, kNoBaseSafety}));
    EXPECT_EQ(ConnectorParameters::Instance().baseCurrency, "EUR");
    EXPECT_EQ(ConnectorParameters::Instance().brokerName, "BROKER");
}

TEST_F(RootStateTest, OutsideTextCannotForgeTagsOrLines)
{
    ASSERT_EQ(Parse("forgedtag.xml"), "ok");
    // One line in the list means that the value brought in no line break: SplitLines() would have
    // returned two. The text that looks like a command stays inside the quotes of its tag. A name
    // may begin with an underscore, as _plan_2 does, but not with a digit.
    EXPECT_EQ(lines, Strings{"addroot <_plan_2> \"On  addroot <x> 'y'\" <storageNodeType> \"Storage\" "
                             "<showProfit> \"False\""});
    EXPECT_EQ(warnings,
              (Strings{"Warning(1): Invalid configRules: parameter name \"9lives\" is not a valid tag name. Skipped.",
                       "Warning(1): Invalid configRules: parameter name \"a> \"1\" <b\" is not a valid tag name. "
                       "Skipped.",
                       kNoForecast, kNoBaseDemand, kNoBaseSafety}));
}

TEST_F(RootStateTest, ParameterWithoutNameAndWrongRootAreRefused)
{
    EXPECT_EQ(Parse("noname.xml"), "Required attribute not found: name");
    EXPECT_TRUE(lines.empty());
    // The root element is checked by name, so a package such as vopr-extract, used for the
    // purchase orders, is not read as a parameter file without parameters.
    EXPECT_EQ(Parse("wrongroot.xml"), "expected \"configRules\" as the first tag, but got \"vopr-extract\"");
    EXPECT_TRUE(lines.empty());
    // Still empty and not "Default", so neither of the two files got as far as applying
    // parameters.
    EXPECT_EQ(ConnectorParameters::Instance().baseCurrency, "");
}

}  // namespace
