// Commodity manufacturing states: crews, machines and tools as time commodities with their units.
#include "statefixture.h"

#include "connector/parseStates/manufacturingstates.h"

namespace {

using statetest::Strings;

class ManufacturingStatesTest : public statetest::StateTest {
protected:
    std::string Run(const std::string& file)
    {
        return Parse(file, [&](std::ostream& out) {
            return new tav::CommodityManufacturingState(out, &resources, &conversions, &units);
        });
    }

    tav::ResourceMap resources;
    tav::UnitConversionMap conversions;
    tav::UnitNameSet units;
};

std::string Commodity(const std::string& name, const std::string& id, const std::string& description = "")
{
    return "addcommodity <name> \"" + name + "\" <commodityId> \"" + id + "\" <description> \"" + description +
           "\" <planningUom> \"Hours\"";
}

std::string Unit(const std::string& name, const std::string& id, const std::string& unit, const std::string& factor)
{
    return "addUomToCommodity <commodityName> \"" + name + "\" <commodityId> \"" + id + "\" <uom> \"" + unit +
           "\" <planningFactor> \"1\" <uomFactor> \"" + factor + "\"";
}

TEST_F(ManufacturingStatesTest, ResourcesAreWrittenInIdOrderWithTheirUnitLines)
{
    ASSERT_EQ(Run("manufacturing.xml"), "ok");
    EXPECT_EQ(log, Strings{"Warning(1): Crew time \"W2-Time\" has undefined time unit, set to Hours."});
    const Strings expected = {
        // The unit this document brought (the commodity step declares the time units), before the
        // lines that name it.
        "addUom \"Days\"",
        Commodity("Press-Time", "M1-Time"),
        // Branch B1 in minutes, B2 in seconds: each branch its own conversion.
        Unit("Press-Time", "M1-Time", "Minutes", "60.00"),
        Unit("Press-Time", "M1-Time", "Seconds", "3600.00"),
        Unit("Press-Time", "M1-Time", "Seconds", "3600.00"),
        Unit("Press-Time", "M1-Time", "Minutes", "60.00"),
        // No time unit element: no unit lines.
        Commodity("Lathe-Time", "M2-Time"),
        Commodity("Drill-Time", "T1-Time"),
        Unit("Drill-Time", "T1-Time", "Days", "1.00"),
        Commodity("Welder-Time", "W1-Time"),
        Unit("Welder-Time", "W1-Time", "Minutes", "60.00"),
        Unit("Welder-Time", "W1-Time", "Seconds", "3600.00"),
        Commodity("Fitter-Time", "W2-Time", "Night 'crew'"),
        Unit("Fitter-Time", "W2-Time", "Minutes", "60.00"),
        Unit("Fitter-Time", "W2-Time", "Seconds", "3600.00"),
        Commodity("AllofSet-Time", "AllofSet-Time"),
        Unit("AllofSet-Time", "AllofSet-Time", "Minutes", "60.00"),
        Unit("AllofSet-Time", "AllofSet-Time", "Seconds", "3600.00"),
    };
    EXPECT_EQ(lines, expected);

    EXPECT_EQ(resources.at("W1-Time").resourceKind, 1);
    EXPECT_EQ(resources.at("M1-Time").resourceKind, 0);
    EXPECT_EQ(resources.at("T1-Time").resourceKind, 2);
    EXPECT_EQ(conversions.at("Welder-Time^CR^B1").uom, "Hours");
    EXPECT_EQ(units, (tav::UnitNameSet{{"Days", "Days"}, {"Hours", "Hours"}, {"Minutes", "Minutes"},
                                       {"Seconds", "Seconds"}}));
}

TEST_F(ManufacturingStatesTest, ConversionsOfAnotherStepAreWrittenWithTheirResource)
{
    conversions.emplace("A-earlier", tav::ItemUOM("W1-Time", "Seconds", "2", "1"));
    ASSERT_EQ(Run("manufacturing.xml"), "ok");
    const auto welder = std::find(lines.begin(), lines.end(), Commodity("Welder-Time", "W1-Time"));
    ASSERT_NE(welder, lines.end());
    EXPECT_EQ(*(welder + 1), "addUomToCommodity <commodityName> \"Welder-Time\" <commodityId> \"W1-Time\" <uom> "
                             "\"Seconds\" <planningFactor> \"2\" <uomFactor> \"3600.00\"");
}

// Units known before the document (the commodity package wrote them) are not declared again.
TEST_F(ManufacturingStatesTest, OnlyTheUnitsTheDocumentBroughtAreDeclared)
{
    units = {{"Days", "Days"}};
    ASSERT_EQ(Run("manufacturing.xml"), "ok");
    for (const std::string& line : lines)
        EXPECT_NE(line.rfind("addUom ", 0), 0u) << line;
}

// A resource without a name keeps it empty; its unit lines, which would name no commodity (tav_ui
// refuses that and drops the rest of the model), are left out with a warning.
TEST_F(ManufacturingStatesTest, UnitLinesOfAResourceWithoutANameAreSkipped)
{
    ASSERT_EQ(Run("manufacturing_noname.xml"), "ok");
    EXPECT_EQ(resources.at("W1-Time").name, "");
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("<commodityName> \"\""), std::string::npos) << line;
    EXPECT_EQ(log, Strings{"Warning(1): Time unit \"Hours\" of resource \"W1-Time\" without a name skipped."});
}

}  // namespace
