// Units of measure: the manager's unit list, case rules and usage records, and the per-commodity
// tables' base change, removal, renaming and replacement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/graphmode.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "kernel/uom.h"
#include "kernel_test_util.h"

namespace {

using Names = std::vector<std::string>;

// The -7 seeds match no expected pair in these tests, so a factors call that returns true without
// writing its outputs still fails. ASSERT_TRUE leaves only this helper when the unit is missing;
// the calling test goes on with its next check.
void ExpectPair(const UOMConversionTable& t, const char* unit, double f, double p) {
    double uf = -7, pf = -7;
    ASSERT_TRUE(t.factors(unit, uf, pf)) << unit;
    EXPECT_DOUBLE_EQ(f, uf) << unit;
    EXPECT_DOUBLE_EQ(p, pf) << unit;
}

// Base kg with t (1, 1000) and lb (1, 0.4536).
UOMConversionTable KgTable() {
    UOMConversionTable t;
    // The base has to be set before the pairs. While the base is still Default_UOM, setFactors
    // stores (1, 1) whatever it is given, so the reverse order would lose 1000 and 0.4536.
    t.setBaseUom("kg");
    t.setFactors("t", 1, 1000);
    t.setFactors("lb", 1, 0.4536);
    return t;
}

TEST(UomTable, NewTableHasDefaultAsBaseAndOnlyEntry) {
    UOMConversionTable t;
    EXPECT_EQ("Default_UOM", t.baseUom());
    EXPECT_EQ(Names{"Default_UOM"}, t.uomNames());
    ExpectPair(t, "Default_UOM", 1, 1);
    // 3 and 4 stand in the outputs beforehand to show that a failed lookup leaves them untouched,
    // so a caller can preload its own fallback values.
    double f = 3, p = 4;
    EXPECT_FALSE(t.factors("kg", f, p));
    EXPECT_EQ(3, f);
    EXPECT_EQ(4, p);
}

TEST(UomTable, SetBaseRescalesOtherUnitsButNotTheDefault) {
    UOMConversionTable t = KgTable();
    ExpectPair(t, "t", 1, 1000);
    EXPECT_TRUE(t.setBaseUom("t"));
    EXPECT_EQ("t", t.baseUom());
    // Each pair is rescaled by what the new base was worth in the old one: lb becomes 0.4536 /
    // 1000 = 0.0004536, and kg, the old base at 1, becomes 1 / 1000 = 0.001.
    ExpectPair(t, "lb", 1, 0.0004536);
    ExpectPair(t, "kg", 1, 0.001);
    ExpectPair(t, "t", 1, 1);
    ExpectPair(t, "Default_UOM", 1, 1);
    EXPECT_DOUBLE_EQ(0.0004536, t.conversionFactor("lb"));
}

TEST(UomTable, SetBaseRefusals) {
    UOMConversionTable t = KgTable();
    EXPECT_FALSE(t.setBaseUom("kg"));  // already the base
    // An unlisted unit rescales nothing but becomes the base with (1, 1).
    EXPECT_FALSE(t.setBaseUom("oz"));
    // A false result does not mean an unchanged table: the base has moved to oz although the call
    // returned false, and t still holds the 1000 it had against kg.
    EXPECT_EQ("oz", t.baseUom());
    ExpectPair(t, "t", 1, 1000);
    ExpectPair(t, "oz", 1, 1);
    // The default empties the table down to itself.
    EXPECT_TRUE(t.setBaseUom("Default_UOM"));
    EXPECT_EQ(Names{"Default_UOM"}, t.uomNames());
}

TEST(UomTable, SetFactorsStoresOneOneWhileTheBaseIsDefaultAndForBaseOrDefault) {
    UOMConversionTable t;
    // The 1000 is dropped here rather than kept for later, which is why t is given its pair a
    // second time once kg is the base.
    t.setFactors("t", 1, 1000);
    ExpectPair(t, "t", 1, 1);
    t.setBaseUom("kg");
    // The base and the default are worth one of themselves, so the pair (2, 3) is replaced by (1,
    // 1) for both of them.
    t.setFactors("kg", 2, 3);
    ExpectPair(t, "kg", 1, 1);
    t.setFactors("Default_UOM", 2, 3);
    ExpectPair(t, "Default_UOM", 1, 1);
    t.setFactors("t", 1, 1000);
    ExpectPair(t, "t", 1, 1000);
}

TEST(UomTable, ConversionFactorIsOneForUnlistedUnitsAndZeroUomFactor) {
    UOMConversionTable t = KgTable();
    t.setFactors("bad", 0.0, 5);
    // An unlisted unit and a listed one with the pair (0, 5) give the same 1.0, so a caller cannot
    // tell the two apart by the factor; lists or factors answers that.
    EXPECT_EQ(1.0, t.conversionFactor("bad"));
    EXPECT_EQ(1.0, t.conversionFactor("oz"));
    EXPECT_EQ(1000.0, t.conversionFactor("t"));
}

TEST(UomTable, FactorsThatGiveNoPositiveAmountOfBaseUnitsConvertNothing) {
    // A planning factor of 0 or a negative factor says nothing a quantity can be scaled by: the
    // unit counts one to one, and making it the base leaves the other pairs as they are.
    const struct {
        const char* unit;
        double uomFactor, planningFactor;
    } cases[] = {{"zero", 1, 0}, {"negative", -2, 1}, {"negativePlanning", 1, -4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        // Each case needs a fresh table, because setBaseUom below changes the base and would carry
        // over into the next case.
        UOMConversionTable t = KgTable();
        t.setFactors(c.unit, c.uomFactor, c.planningFactor);
        EXPECT_EQ(1.0, t.conversionFactor(c.unit));
        EXPECT_TRUE(t.setBaseUom(c.unit));
        ExpectPair(t, "t", 1, 1000);
        ExpectPair(t, "lb", 1, 0.4536);
        // With a usable pair the old base would have been rescaled, as kg goes to 0.001 when t
        // takes over; here it stays at (1, 1).
        ExpectPair(t, "kg", 1, 1);
    }
}

TEST(UomTable, RemovingTheBaseLeavesTheDefaultAlone) {
    UOMConversionTable t = KgTable();
    EXPECT_FALSE(t.removeUom("Default_UOM"));
    EXPECT_TRUE(t.removeUom("lb"));
    EXPECT_EQ((Names{"Default_UOM", "kg", "t"}), t.uomNames());
    // Removing lb took away that one entry, but removing the base also takes t, whose 1000 was
    // counted in kg. The table ends as a new one begins.
    EXPECT_TRUE(t.removeUom("kg"));
    EXPECT_EQ("Default_UOM", t.baseUom());
    EXPECT_EQ(Names{"Default_UOM"}, t.uomNames());
}

TEST(UomTable, RenameKeepsThePairAndMovesTheBase) {
    UOMConversionTable t = KgTable();
    EXPECT_FALSE(t.renameUom("Default_UOM", "x"));
    EXPECT_FALSE(t.renameUom("oz", "x"));
    // A rename onto a listed unit is refused, so the pair of lb is not overwritten by that of t.
    EXPECT_FALSE(t.renameUom("t", "lb"));
    EXPECT_TRUE(t.renameUom("t", "tonne"));
    ExpectPair(t, "tonne", 1, 1000);
    EXPECT_FALSE(t.lists("t"));
    EXPECT_TRUE(t.renameUom("kg", "kilo"));
    EXPECT_EQ("kilo", t.baseUom());
    ExpectPair(t, "kilo", 1, 1);
    ExpectPair(t, "tonne", 1, 1000);
}

TEST(UomTable, SelfAssignmentAndCopy) {
    UOMConversionTable t = KgTable();
    UOMConversionTable& alias = t;
    // An assignment that emptied its target before copying would lose everything here, since
    // source and target are the same object.
    t = alias;
    EXPECT_EQ("kg", t.baseUom());
    UOMConversionTable copy(t);
    // The copy has entries of its own: 900 written to it must not show up in the table it was
    // copied from.
    copy.setFactors("t", 1, 900);
    ExpectPair(t, "t", 1, 1000);
}

// A model root with two commodities whose tables the manager walks.
class UomManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = Create<Root>(ClassRoot);
        steel = AddCommodity("Steel", "S1");
        oil = AddCommodity("Oil", nullptr);
        SetCurrentModelRoot(root);
    }
    void TearDown() override {
        // The manager goes first: its destruction deletes its units from the commodities' tables,
        // so the tables, the commodities and the current root must still be there. The tables are
        // deleted next, while the commodity records that point to them still exist.
        delete UOMManager::instance();
        for (Commodity* c : {steel, oil}) delete c->uomTable;
        SetCurrentModelRoot(nullptr);
        LSDeleteObj(KernelTable(), root, nullptr);
    }
    // Puts the new commodity at the head of the root's list, so Steel followed by Oil reads Oil,
    // Steel. The former first gets its back link; in an empty list the new one becomes the last as
    // well. A null id leaves commodityId null, as for Oil. The table made here is released in
    // TearDown.
    Commodity* AddCommodity(const char* name, const char* id) {
        auto* c = Create<Commodity>(ClassCommodity);
        c->name = OwnedString(name);
        c->commodityId = id ? OwnedString(id) : nullptr;
        c->uomTable = new UOMConversionTable;
        c->base.base.next = reinterpret_cast<LoadSave*>(root->commodityFirst);
        if (root->commodityFirst) root->commodityFirst->base.base.prev = Hdr(c);
        else root->commodityLast = c;
        root->commodityFirst = c;
        return c;
    }
    // The instance is fetched on each call instead of being kept as a reference, because one test
    // deletes the manager midway and a kept reference would dangle.
    UOMManager& m() { return *UOMManager::instance(); }

    Root* root = nullptr;
    Commodity* steel = nullptr;
    Commodity* oil = nullptr;
};

TEST_F(UomManagerTest, StartsWithDefaultOnly) {
    EXPECT_EQ(Names{"Default_UOM"}, m().uomNames(true));
    EXPECT_EQ(Names{"Default_UOM"}, m().uomNames(false));  // alone it stays
    EXPECT_TRUE(m().addUom("kg"));
    EXPECT_FALSE(m().addUom("kg"));
    EXPECT_TRUE(m().addUom("KG"));  // exact names: another unit
    EXPECT_EQ((Names{"Default_UOM", "kg", "KG"}), m().uomNames(true));
    EXPECT_EQ((Names{"kg", "KG"}), m().uomNames(false));
    // An empty list means a listed unit that nobody uses, while null means an unlisted unit.
    // Callers must test the pointer before reading the list.
    ASSERT_NE(nullptr, m().usagesOf("kg"));
    EXPECT_TRUE(m().usagesOf("kg")->empty());
    EXPECT_EQ(nullptr, m().usagesOf("lb"));
}

TEST_F(UomManagerTest, FindIgnoresCaseDeleteFollowsItRenameIsExact) {
    m().addUom("kg");
    m().addUom("t");
    EXPECT_EQ("kg", m().findUomName("KG"));
    EXPECT_EQ("kg", m().findUomName("Kg"));
    EXPECT_EQ("", m().findUomName("lb"));
    EXPECT_FALSE(m().renameUom("KG", "kilo"));
    // The default is protected in any spelling that the case-blind lookup resolves to it, not only
    // in its exact one.
    EXPECT_FALSE(m().deleteUom("default_uom"));
    EXPECT_FALSE(m().deleteUom("lb"));
    EXPECT_TRUE(m().deleteUom("KG"));
    EXPECT_EQ((Names{"Default_UOM", "t"}), m().uomNames(true));
    EXPECT_EQ(nullptr, m().usagesOf("kg"));
}

// Two units that differ in case only: the one spelled exactly so is found and deleted, the other
// stays; a spelling of neither finds the first.
TEST_F(UomManagerTest, UnitsDifferingInCaseOnlyAreFoundByTheirExactSpelling) {
    m().addUom("uom_1");
    m().addUom("UOM_1");
    // A lookup that took the first match regardless of case would answer uom_1 here, and deleteUom
    // would then remove the wrong unit.
    EXPECT_EQ("UOM_1", m().findUomName("UOM_1"));
    EXPECT_EQ("uom_1", m().findUomName("uom_1"));
    EXPECT_EQ("uom_1", m().findUomName("Uom_1"));
    EXPECT_TRUE(m().deleteUom("UOM_1"));
    EXPECT_EQ((Names{"Default_UOM", "uom_1"}), m().uomNames(true));
}

TEST_F(UomManagerTest, RenameMovesTheUnitToTheEndWithItsUsagesAndTables) {
    m().addUom("kg");
    m().addUom("t");
    UOMConversionTable t = KgTable();
    // KgTable also lists lb, which the manager was never given. That sets up the refused rename of
    // lb below: being in a commodity's table is not enough.
    m().setCommodityConversions(steel, t);
    EXPECT_FALSE(m().renameUom("Default_UOM", "x"));
    // A unit may be renamed to its own name, but not to that of another listed unit, as the kg to
    // t attempt shows.
    EXPECT_TRUE(m().renameUom("t", "t"));
    EXPECT_FALSE(m().renameUom("lb", "x"));  // not in the manager's list
    EXPECT_FALSE(m().renameUom("kg", "t"));
    EXPECT_TRUE(m().renameUom("kg", "kilo"));
    EXPECT_EQ((Names{"Default_UOM", "t", "kilo"}), m().uomNames(true));
    EXPECT_EQ("kilo", m().baseUom(steel));
    ASSERT_NE(nullptr, m().usagesOf2("kilo"));
    // S1 is the id of Steel, recorded under kg when its table was set; the record has moved to the
    // new name along with the unit.
    EXPECT_EQ(Names{"S1"}, *m().usagesOf2("kilo"));
    EXPECT_EQ(nullptr, m().usagesOf("kg"));
    EXPECT_EQ("kg", m().renamedUom);
    EXPECT_EQ("kilo", m().newUomName);
}

TEST_F(UomManagerTest, DeleteRemovesTheUnitFromEveryCommodity) {
    m().addUom("kg");
    m().addUom("t");
    m().addUom("lb");
    m().setCommodityConversions(steel, KgTable());
    UOMConversionTable oilTable;
    oilTable.setBaseUom("t");
    oilTable.setFactors("kg", 1000, 1);
    m().setCommodityConversions(oil, oilTable);
    EXPECT_TRUE(m().isBaseUomInUse("kg"));
    // Steel's table lists lb, but only as a converted unit. Being in use as a base means that some
    // commodity's table is based on it.
    EXPECT_FALSE(m().isBaseUomInUse("lb"));
    EXPECT_TRUE(m().deleteUom("kg"));
    EXPECT_EQ("Default_UOM", m().baseUom(steel));  // kg was Steel's base
    EXPECT_EQ(Names{"Default_UOM"}, m().commodityUomNames(steel, true));
    // One delete has two effects: Steel loses its base and with it all its other units, while Oil,
    // based on t, loses only the kg entry.
    EXPECT_EQ((Names{"t"}), m().commodityUomNames(oil, false));
    EXPECT_FALSE(m().commodityHasUom("kg", oil));
    EXPECT_FALSE(m().isBaseUomInUse("kg"));
}

TEST_F(UomManagerTest, UsagesByIdAndByName) {
    m().addUom("kg");
    m().addUsage("Steel", "S1", "kg");
    m().addUsage("Steel2", "S1", "kg");  // the id is recorded already
    m().addUsage("Oil", "", "kg");
    // Without an id the name decides what is a duplicate, so the second Oil is dropped just as
    // Steel2 was for its repeated id.
    m().addUsage("Oil", "", "kg");
    m().addUsage("Gas", "G", "lb");      // unknown unit: nothing
    EXPECT_EQ((Names{"Steel", "Oil"}), *m().usagesOf("kg"));
    // Oil has no id and therefore appears only in the list of names, which leaves the two lists
    // with different lengths.
    EXPECT_EQ((Names{"S1"}), *m().usagesOf2("kg"));
    m().removeUsage("Oil", "", "kg");
    EXPECT_EQ((Names{"Steel"}), *m().usagesOf("kg"));
    m().removeUsage("Steel", "S1", "kg");
    EXPECT_TRUE(m().usagesOf("kg")->empty());
    EXPECT_TRUE(m().usagesOf2("kg")->empty());
}

TEST_F(UomManagerTest, UsageRecordsKeepEachNameWithItsId) {
    using Records = std::vector<UomUsage>;
    m().addUom("kg");
    m().addUsage("Oil", "", "kg");  // no id: the two lists no longer pair up by position
    m().addUsage("Steel", "S1", "kg");
    m().addUsage("Steel2", "S1", "kg");
    ASSERT_NE(nullptr, m().usages("kg"));
    EXPECT_EQ((Records{{"Oil", ""}, {"Steel", "S1"}}), *m().usages("kg"));
    ASSERT_TRUE(m().renameUom("kg", "kilo"));
    EXPECT_EQ(nullptr, m().usages("kg"));
    // Removal works under the new name, so the rename carried the records themselves over and not
    // just the entry in the unit list.
    m().removeUsage("Oil", "", "kilo");
    EXPECT_EQ((Records{{"Steel", "S1"}}), *m().usages("kilo"));
    ASSERT_TRUE(m().deleteUom("kilo"));
    EXPECT_EQ(nullptr, m().usages("kilo"));
}

TEST_F(UomManagerTest, ReplacingATableRecordsUsagesAndLeavesTheDefault) {
    m().addUom("kg");
    m().addUom("t");
    m().addUom("lb");
    m().setCommodityConversions(nullptr, KgTable());  // nothing
    m().setCommodityConversions(steel, KgTable());
    EXPECT_EQ(steel, m().commodityLeavingDefault);
    EXPECT_EQ("kg", m().baseUom(steel));
    EXPECT_DOUBLE_EQ(0.4536, m().conversionFactor(steel, "lb"));
    // Oil's own table still holds only the default, so lb is unlisted there and counts one to one,
    // whatever Steel's table says.
    EXPECT_EQ(1.0, m().conversionFactor(oil, "lb"));
    for (const char* u : {"Default_UOM", "kg", "t", "lb"}) EXPECT_EQ(Names{"S1"}, *m().usagesOf2(u)) << u;

    // A new table without lb and with t based: lb's usage goes, factors follow the new table.
    UOMConversionTable next;
    next.setBaseUom("t");
    next.setFactors("kg", 1000, 1);
    m().setCommodityConversions(steel, next);
    EXPECT_EQ("t", m().baseUom(steel));
    // The list is empty and not null, because lb is still one of the manager's units; only Steel's
    // use of it ended.
    EXPECT_TRUE(m().usagesOf2("lb")->empty());
    EXPECT_EQ(Names{"S1"}, *m().usagesOf2("kg"));
    // t was set before kg, yet kg comes first: a table gives its names in sorted order, whereas
    // the manager's list keeps the order of adding.
    EXPECT_EQ((Names{"Default_UOM", "kg", "t"}), m().commodityUomNames(steel, true));

    // A table based on the default replaces the table without removing usage records.
    m().setCommodityConversions(steel, UOMConversionTable());
    EXPECT_EQ("Default_UOM", m().baseUom(steel));
    EXPECT_EQ(Names{"S1"}, *m().usagesOf2("kg"));
}

TEST_F(UomManagerTest, ChangesMarkTheDocumentModified) {
    SetModelModified(false);
    m().addUom("kg");
    EXPECT_TRUE(IsModelModified());
    SetModelModified(false);
    // A refused duplicate changes nothing and so must not mark the document; the flag is reset
    // before each call so that each check sees one call only.
    m().addUom("kg");
    EXPECT_FALSE(IsModelModified());
}

TEST_F(UomManagerTest, DestroyingTheManagerStartsAFreshOne) {
    m().addUom("kg");
    m().setCommodityConversions(steel, KgTable());
    delete UOMManager::instance();
    // The next call to instance builds a new manager, which starts with the default alone and
    // knows nothing of kg.
    EXPECT_EQ(Names{"Default_UOM"}, m().uomNames(true));
    EXPECT_EQ("Default_UOM", steel->uomTable->baseUom());  // every unit was deleted from the tables
}

}  // namespace
