// ItemUOM package states: new units once, conversions in item code order, known units, the
// reversal option and its reversed factors (a factor of 0 skipped with a warning), unknown items
// skipped with a warning, and damaged factors refused.
#include "statefixture.h"

#include "connector/parseStates/itemuomstates.h"
#include "connector/parseStates/translator.h"

namespace {

using statetest::Strings;

std::string Conversion(const std::string& item, const std::string& unit, const std::string& factor)
{
    return "<itemUom><itemCode>" + item + "</itemCode><toUom>" + unit + "</toUom><factor>" + factor +
           "</factor></itemUom>";
}

std::string UomDocument(const std::string& conversions)
{
    return "<vopr-extract><itemUomList>" + conversions + "</itemUomList></vopr-extract>";
}

class ItemUomStatesTest : public statetest::StateTest {
protected:
    ItemUomStatesTest()
    {
        for (auto [code, name] : {std::pair{"I1", "Widget"}, std::pair{"I2", "Gadget"}, std::pair{"I10", "Gizmo"}})
            translator.commodityMap[code].name = name;
        translator.unitOfMeasureSet["KG"] = "KG";
    }

    // The option list as the refresh hands it over; nullptr: no option at all.
    std::string Run(const std::string& xml, const char* reverse)
    {
        XmlAttributeList options;
        if (reverse)
            XmlAddAttribute(options, "uomConvertReverse", reverse);
        return ParseText(xml, [&](std::ostream& out) { return translator.CreateItemUOMState(out, options); });
    }

    tav::Translator translator;
};

TEST_F(ItemUomStatesTest, NewUnitsOnceThenConversionsInItemOrder)
{
    const std::string xml = UomDocument(Conversion("I1", "Box", "12") + Conversion("I2", "KG", "0.5") +
                                     Conversion("I10", "Box", "6") + Conversion("I1", "Box", "24") +
                                     Conversion("I1", "KG", "0.5"));
    ASSERT_EQ("ok", Run(xml, "false"));
    const Strings expected = {
        R"(addUom "Box")",
        R"(addUomToCommodity <commodityName> "Widget" <commodityId> "I1" <uom> "Box" <planningFactor> "12" <uomFactor> "1")",
        R"(addUomToCommodity <commodityName> "Widget" <commodityId> "I1" <uom> "Box" <planningFactor> "24" <uomFactor> "1")",
        R"(addUomToCommodity <commodityName> "Widget" <commodityId> "I1" <uom> "KG" <planningFactor> "0.5" <uomFactor> "1")",
        R"(addUomToCommodity <commodityName> "Gizmo" <commodityId> "I10" <uom> "Box" <planningFactor> "6" <uomFactor> "1")",
        R"(addUomToCommodity <commodityName> "Gadget" <commodityId> "I2" <uom> "KG" <planningFactor> "0.5" <uomFactor> "1")",
    };
    EXPECT_EQ(expected, lines);
}

TEST_F(ItemUomStatesTest, ReversalOption)
{
    struct Case {
        const char* option;
        Strings factors;
    };
    const std::string xml = UomDocument(Conversion("I2", "Box", "8") + Conversion("I1", "Box", "3") +
                                     Conversion("I10", "Box", "4 per box"));
    for (const Case& c : {Case{"true", {"0.333333", "0.250000", "0.125000"}},
                          Case{"YES", {"0.333333", "0.250000", "0.125000"}},
                          Case{"false", {"3", "4", "8"}}, Case{"maybe", {"3", "4", "8"}},
                          Case{nullptr, {"3", "4", "8"}}}) {
        ASSERT_EQ("ok", Run(xml, c.option)) << (c.option ? c.option : "none");
        Strings factors;
        for (const std::string& line : lines) {
            const std::size_t at = line.find("<planningFactor> \"");
            if (at != std::string::npos)
                factors.push_back(line.substr(at + 18, line.find('"', at + 18) - at - 18));
        }
        EXPECT_EQ(c.factors, factors) << (c.option ? c.option : "none");
    }
}

TEST_F(ItemUomStatesTest, ReversedZeroFactorIsSkippedWithAWarning)
{
    ASSERT_EQ("ok", Run(UomDocument(Conversion("I1", "Box", "0") + Conversion("I2", "Box", "2")), "true"));
    EXPECT_EQ((Strings{R"(addUom "Box")",
                       R"(addUomToCommodity <commodityName> "Gadget" <commodityId> "I2" <uom> "Box" <planningFactor> "0.500000" <uomFactor> "1")"}),
              lines);
    EXPECT_EQ((Strings{R"(Warning(1): Item unit factor 0 of item "I1" to "Box" cannot be reversed; conversion skipped.)"}),
              [&] {
                  Strings warnings;
                  for (const std::string& line : log)
                      if (line.rfind("Warning", 0) == 0)
                          warnings.push_back(line);
                  return warnings;
              }());
}

// tav_ui refuses a conversion without a commodity name and abandons the whole load: an item the
// extract does not know (or none) is skipped with a warning naming it; the others are written.
TEST_F(ItemUomStatesTest, UnknownItemIsSkippedWithAWarning)
{
    ASSERT_EQ("ok", Run(UomDocument(Conversion("Q9", "", "2") + "<itemUom><toUom>KG</toUom><factor>1</factor></itemUom>" +
                                 Conversion("I2", "", "3")),
                        "false"));
    EXPECT_EQ((Strings{R"(addUomToCommodity <commodityName> "Gadget" <commodityId> "I2" <uom> "" <planningFactor> "3" <uomFactor> "1")"}),
              lines);
    Strings warnings;
    for (const std::string& line : log)
        if (line.rfind("Warning", 0) == 0)
            warnings.push_back(line);
    EXPECT_EQ((Strings{R"(Warning(1): Unit conversion of unknown item "" to "KG" skipped.)",
                       R"(Warning(1): Unit conversion of unknown item "Q9" to "" skipped.)"}),
              warnings);
}

// Without a "factor" element tav_ui would read the empty factor as 0: the conversion is left out
// with a warning, with or without the reversal, and the others are written.
TEST_F(ItemUomStatesTest, ConversionWithoutFactorIsSkippedWithAWarning)
{
    const std::string xml =
        UomDocument("<itemUom><itemCode>I1</itemCode><toUom>Box</toUom></itemUom>" + Conversion("I2", "Box", "4"));
    for (const char* reverse : {"false", "true"}) {
        ASSERT_EQ("ok", Run(xml, reverse)) << reverse;
        const std::string factor = std::string(reverse) == "true" ? "0.250000" : "4";
        EXPECT_EQ((Strings{R"(addUom "Box")", R"(addUomToCommodity <commodityName> "Gadget" <commodityId> "I2" <uom> "Box" <planningFactor> ")" +
                                                  factor + R"(" <uomFactor> "1")"}),
                  lines)
            << reverse;
        Strings warnings;
        for (const std::string& line : log)
            if (line.rfind("Warning", 0) == 0)
                warnings.push_back(line);
        EXPECT_EQ((Strings{R"(Warning(1): Item unit conversion of item "I1" to "Box" has no factor; conversion skipped.)"}),
                  warnings)
            << reverse;
    }
}

// A factor that is no number fails the package with or without the reversal (tav_ui would read
// it as 0); an empty one is no number either.
TEST_F(ItemUomStatesTest, DamagedFactorFailsTheConversion)
{
    for (const char* factor : {"dozen", "", "."}) {
        const std::string xml = UomDocument(Conversion("I1", "Box", factor));
        for (const char* reverse : {"true", "false"}) {
            EXPECT_EQ("Value not a double: " + std::string(factor), Run(xml, reverse)) << factor << reverse;
            EXPECT_TRUE(lines.empty());
        }
    }
    EXPECT_EQ("expected \"vopr-extract\" as the first tag, but got \"itemUomList\"",
              Run("<itemUomList/>", "false"));
}

}  // namespace
