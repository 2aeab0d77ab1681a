// Risk rule, negation, unit and currency conversion of buckets (class methods 21 and 22,
// ScaleArcUom), node and arc validation, and the units of nodes and arcs.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "checks_fixture.h"
#include "console/graphmode.h"
#include "kernel/conversion.h"
#include "kernel/nodeuom.h"
#include "kernel/risk.h"
#include "kernel/uom.h"
#include "kernel/validate.h"

namespace {

// Results are held within plus or minus 1e20, the value the model uses for no limit. An input
// beyond that range is clamped as well as negated, so 3e25 gives -1e20 and -7e21 gives 1e20, while
// 5 simply gives -5.
TEST(NegateValue, ByValueWithTheInfinityKept) {
    const struct {
        double in, out;
    } cases[] = {{5, -5}, {-2.5, 2.5}, {0, 0}, {1e20, -1e20}, {3e25, -1e20}, {-1e20, 1e20}, {-7e21, 1e20}};
    // EXPECT_EQ treats 0 and -0.0 as equal, so the zero row says nothing about the sign of the
    // result. That is why the sign bit is tested separately below.
    for (auto c : cases) EXPECT_EQ(c.out, NegateValue(c.in)) << c.in;
    // A negative zero stays negative, and a later call never leaks an earlier result.
    EXPECT_TRUE(std::signbit(NegateValue(-0.0)));
    double first = NegateValue(4);
    double second = NegateValue(1e30);
    EXPECT_EQ(-4, first);
    EXPECT_EQ(-1e20, second);
}

using RiskTest = ChecksModel;

// A real strategy computes value times factor plus constant, so "Risky" turns 10 into 10 * 1.5 + 2
// = 17. "No Risk" returns the value itself, or the fallback of 42 when the flag is set. A name
// that is unknown or null gives -1.
TEST_F(RiskTest, ApplyRiskStrategyRule) {
    const struct {
        const char* name;
        double value, fallback;
        int flag;
        double expected;
    } cases[] = {
        {"Risky", 10, 0, 0, 17},   {"Risky", 10, 42, 1, 17},    // a real strategy ignores the flag
        {"No Risk", 10, 42, 0, 10}, {"No Risk", 10, 42, 1, 42},  // typed value survives only with the flag
        {"Nowhere", 10, 42, 0, -1}, {nullptr, 10, 42, 0, -1},
    };
    for (auto c : cases) EXPECT_EQ(c.expected, ApplyRiskStrategy(c.name, c.value, c.fallback, c.flag)) << c.name;
    EXPECT_NE(std::string::npos, LogText().find("Invalid risk Strategy encountered Nowhere"));
    // The rule with its strategy found once gives the same, an unknown name included.
    for (auto c : cases) EXPECT_EQ(c.expected, ResolvedRisk(c.name).Apply(c.value, c.fallback, c.flag)) << c.name;
}

// Names are compared only up to the current string length limit. With the limit at 3, "No Way" and
// "No Risk" both reduce to "No " and match. Under the normal limit a mere prefix such as "No"
// finds nothing.
TEST_F(RiskTest, FindRiskStrategyComparesOnTheLengthLimit) {
    EXPECT_EQ(nullptr, FindRiskStrategy("No"));
    SetMaxStringLength(3);
    RiskStrategy* s = FindRiskStrategy("No Way");
    // The limit is put back before the assertion, because a failing ASSERT leaves the test at once
    // and would carry the limit of 3 into later tests.
    SetMaxStringLength(256);
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("No Risk", s->name);
}

// The flag marks a risk cost that was typed by hand. A real strategy overwrites that amount and
// clears the flag, so the typed 42 is lost for good.
TEST_F(RiskTest, UpdateRiskAdjustedCostsClearsFlagsUnderARealStrategy) {
    auto* n = AddNode(ClassMachineDelta, "m", "USD", "No Risk");
    for (int k = 0; k < kCheckPeriods; ++k) {
        auto* b = reinterpret_cast<MachineBkt*>(Bkt(n, k));
        b->cost = 10 + k;
        b->riskCost = 42;
        b->riskCostChanged = 1;
    }
    LSSetString(&n->riskStrategy, "Risky");
    UpdateRiskAdjustedCosts(n);
    for (int k = 0; k < kCheckPeriods; ++k) {
        auto* b = reinterpret_cast<MachineBkt*>(Bkt(n, k));
        EXPECT_EQ(0, b->riskCostChanged);
        // With "Risky", period 0 gives 10 * 1.5 + 2 = 17 and period 1 gives 11 * 1.5 + 2 = 18.5.
        EXPECT_EQ((10 + k) * 1.5 + 2, b->riskCost);
    }
    LSSetString(&n->riskStrategy, "No Risk");
    UpdateRiskAdjustedCosts(n);
    // Going back to "No Risk" yields the plain cost of 10 and not the earlier 42, since the flag
    // was cleared by the pass under "Risky".
    EXPECT_EQ(10, reinterpret_cast<MachineBkt*>(Bkt(n, 0))->riskCost);
    // Stock buckets are not touched.
    auto* stock = AddNode(ClassStock, "st", "USD", "Risky");
    reinterpret_cast<StockBkt*>(Bkt(stock, 0))->supRiskCost = 5;
    UpdateRiskAdjustedCosts(stock);
    EXPECT_EQ(5, reinterpret_cast<StockBkt*>(Bkt(stock, 0))->supRiskCost);
}

using ConversionTest = ChecksModel;

// A change of unit must leave the total money the same, so quantities are multiplied by the factor
// and costs per unit are divided by it. With factor 2, a use of 10 becomes 20 and a cost of 6
// becomes 3.
TEST_F(ConversionTest, UnitFactorTimesQuantitiesDividesMoneyAndKeepsInfinity) {
    auto* n = AddNode(ClassSupply);
    for (int k = 0; k < kCheckPeriods; ++k) {
        ::Bucket* b = Bkt(n, k);
        D(b, "Used:") = 10;
        D(b, "Cost") = 6;
        D(b, "Max") = 1e20;
        D(b, "Min") = -5;
    }
    // Period -1 stands for all periods. Max stays at 1e20 here, because doubling it would turn no
    // limit into an ordinary, very large number.
    VirtScaleUom(Hdr(n), -1, 2);
    for (int k = 0; k < kCheckPeriods; ++k) {
        ::Bucket* b = Bkt(n, k);
        EXPECT_EQ(20, D(b, "Used:"));
        EXPECT_EQ(3, D(b, "Cost"));
        EXPECT_EQ(1e20, D(b, "Max"));
        EXPECT_EQ(-10, D(b, "Min"));
    }
    VirtScaleUom(Hdr(n), 1, 2);  // one period only
    // Period 1 has now been scaled twice, 10 to 20 to 40, while period 0 keeps the 20 from the
    // first call.
    EXPECT_EQ(40, D(Bkt(n, 1), "Used:"));
    EXPECT_EQ(20, D(Bkt(n, 0), "Used:"));
}

// Both controller classes must give the same numbers: flow 3 * 2 = 6, Max 8 * 2 = 16 and cost 4 /
// 2 = 2.
TEST_F(ConversionTest, ControllerConvertsLikeControllerSingle) {
    for (int32_t cls : {ClassController, ClassControllerSingle}) {
        auto* n = AddNode(cls);
        ::Bucket* b = Bkt(n, 0);
        D(b, "Aggregated Flow") = 3;
        D(b, "Max") = 8;
        D(b, "Cost") = 4;
        VirtScaleUom(Hdr(n), -1, 2);
        EXPECT_EQ(6, D(b, "Aggregated Flow")) << cls;
        EXPECT_EQ(16, D(b, "Max")) << cls;
        EXPECT_EQ(2, D(b, "Cost")) << cls;
        // Applied literally, a factor of 0 would wipe out the quantities and divide the costs by
        // zero, so it has to be ignored.
        VirtScaleUom(Hdr(n), -1, 0);  // factor 0 changes nothing
        EXPECT_EQ(6, D(b, "Aggregated Flow")) << cls;
    }
}

// Each safety stock series is judged by itself: the one at 1e20 stays, while its neighbour goes
// from 4 to 12. A cover is not a quantity in the node's unit, so its 2 is left alone.
TEST_F(ConversionTest, StorageSeriesAtTheLimitAndCoverCountsStay) {
    auto* s = AddNode(ClassStorage);
    D(Bkt(s, 0), "Safety Stock 1") = 1e20;
    D(Bkt(s, 0), "Safety Stock 2") = 4;
    VirtScaleUom(Hdr(s), -1, 3);
    EXPECT_EQ(1e20, D(Bkt(s, 0), "Safety Stock 1"));
    EXPECT_EQ(12, D(Bkt(s, 0), "Safety Stock 2"));
    auto* c = AddNode(ClassStorageCover);
    D(Bkt(c, 0), "Min Cover") = 2;
    VirtScaleUom(Hdr(c), -1, 3);
    EXPECT_EQ(2, D(Bkt(c, 0), "Min Cover"));
}

// Mode 2 goes from the base amount to the amount in currency, and mode 1 goes the other way. Both
// multiply by the factor they are handed, so the caller must pass the factor that fits the
// direction.
TEST_F(ConversionTest, CurrencyModes) {
    auto* d = AddNode(ClassDemand);
    for (int k = 0; k < kCheckPeriods; ++k) D(Bkt(d, k), "Cost") = 4;
    VirtUpdateCurrencyCosts(Hdr(d), 2, 1.5, 2);
    // Only the period named in the call is converted: 4 * 1.5 = 6 in period 2, and period 1 still
    // holds 0.
    EXPECT_EQ(6, D(Bkt(d, 2), "Cost in Currency"));
    EXPECT_EQ(0, D(Bkt(d, 1), "Cost in Currency"));

    AddStrategy("Mild", 1.2, 1);
    auto* m = AddNode(ClassMachine, "m", "USD", "Mild");
    D(Bkt(m, 0), "Cost in Currency") = 10;
    VirtUpdateCurrencyCosts(Hdr(m), 0, 0.5, 1);
    // Mode 1 also refreshes the risk cost from the new base cost. First 10 * 0.5 = 5, then "Mild"
    // makes it 5 * 1.2 + 1 = 7, so the order of the two steps matters.
    EXPECT_EQ(5, D(Bkt(m, 0), "Cost"));
    EXPECT_EQ(7, D(Bkt(m, 0), "Risk Adjusted Cost"));

    // No limit stays no limit in either direction (a Supply's default Storage Cost).
    auto* s = AddNode(ClassSupply);
    D(Bkt(s, 0), "Storage Cost") = 1e20;
    D(Bkt(s, 0), "Storage Cost in Currency") = 3;
    VirtUpdateCurrencyCosts(Hdr(s), 0, 0.5, 2);
    // The old 3 is replaced by 1e20 and not by 1e20 * 0.5, which would read as a real cost of
    // 5e19.
    EXPECT_EQ(1e20, D(Bkt(s, 0), "Storage Cost in Currency"));
    D(Bkt(s, 0), "Storage Cost in Currency") = -1e20;
    VirtUpdateCurrencyCosts(Hdr(s), 0, 2, 1);
    EXPECT_EQ(-1e20, D(Bkt(s, 0), "Storage Cost"));
}

// The conversion resolved once per object (the load's walk over every bucket) gives what class method
// 22 gives bucket by bucket: every class with money fields, one without, the Block's own amounts, an
// arc, both modes, a strategy's risk rule and the model's infinity.
TEST_F(ConversionTest, ResolvedConversionMatchesTheMethodPerBucket) {
    // "Mild" is a real strategy, so the comparison also covers the risk costs that are derived
    // during a conversion.
    AddStrategy("Mild", 1.2, 1);
    // Fills each stored floating point field of the owner's buckets with a number that depends on
    // its row and period, so a mixed-up field or period shows. Row 0 in period 0 with salt 0 gets
    // 1.25, and every seventh row, starting at row 3, gets 1e20 to exercise the no limit case.
    auto fill = [](void* owner, int salt) {
        for (int k = 0; k < kCheckPeriods; ++k) {
            ::Bucket* b = Bkt(owner, k);
            const FieldTable& table = ClassFieldTable(Hdr(b)->classId);
            for (uint32_t i = 0; i < table.count; ++i) {
                const FieldDesc& f = table.rows[i];
                // A negative position is no usable offset into the bucket, and the cast below is
                // valid only for the two floating point types. Dropping either check would write
                // outside the bucket or over a field of another type.
                if (f.position < 0 || (f.type != FieldType::Double && f.type != FieldType::PosDouble)) continue;
                *reinterpret_cast<double*>(reinterpret_cast<char*>(b) + f.position) =
                    i % 7 == 3 ? 1e20 : 1.25 * (i + 1) + k - salt;
            }
        }
    };
    // Compares every floating point field, not just the money fields, so a conversion that writes
    // to a field it should leave alone is caught too. The comparison is exact, which means both
    // routes must do the same arithmetic.
    auto same = [](void* one, void* other, const char* what) {
        for (int k = 0; k < kCheckPeriods; ++k) {
            ::Bucket* a = Bkt(one, k);
            ::Bucket* b = Bkt(other, k);
            const FieldTable& table = ClassFieldTable(Hdr(a)->classId);
            for (uint32_t i = 0; i < table.count; ++i) {
                const FieldDesc& f = table.rows[i];
                if (f.position < 0 || (f.type != FieldType::Double && f.type != FieldType::PosDouble)) continue;
                EXPECT_EQ(*reinterpret_cast<double*>(reinterpret_cast<char*>(a) + f.position),
                          *reinterpret_cast<double*>(reinterpret_cast<char*>(b) + f.position))
                    << what << " period " << k << " " << (f.label ? f.label : "");
            }
        }
    };
    const int32_t classes[] = {ClassSupply,     ClassDemand,  ClassMachine,    ClassStorage, ClassStorageCover,
                               ClassStock,      ClassMonitor, ClassController, ClassBlender, ClassProcess};
    for (uint32_t mode : {1u, 2u}) {
        for (int32_t cls : classes) {
            // The two nodes share class, currency, strategy and contents, so any difference
            // afterwards comes from the conversion route. New nodes are made for each mode,
            // because a first conversion would change the input of the second.
            Node* perBucket = AddNode(cls, "a", "USD", "Mild");
            Node* resolved = AddNode(cls, "b", "USD", "Mild");
            fill(perBucket, 0);
            fill(resolved, 0);
            // Built once, after the node has its class, currency and strategy, and then used for
            // all its periods. The factor is passed to each apply call because it may differ from
            // period to period.
            const BucketCurrencyConversion convert(Hdr(resolved));
            for (int k = 0; k < kCheckPeriods; ++k) {
                UpdateCurrencyCostsOfBucket(Hdr(perBucket), k, Bkt(perBucket, k), 0.5 + k, mode);
                convert.apply(k, Bkt(resolved, k), 0.5 + k, mode);
            }
            same(perBucket, resolved, KernelTable()[cls].name);
        }
        // A Block keeps these amounts on the object and not in its buckets, so they are set
        // directly and compared once after the loop. The startup cost of 1e20 covers the no limit
        // case there.
        auto* blockA = AddNode<Block>(ClassBlock, "blkA");
        auto* blockB = AddNode<Block>(ClassBlock, "blkB");
        blockA->shutdownBenefit = blockB->shutdownBenefit = 3;
        blockA->startupCost = blockB->startupCost = 1e20;
        const BucketCurrencyConversion convertBlock(Hdr(blockB));
        for (int k = 0; k < kCheckPeriods; ++k) {
            UpdateCurrencyCostsOfBucket(Hdr(blockA), k, Bkt(blockA, k), 2.0 + k, mode);
            convertBlock.apply(k, Bkt(blockB, k), 2.0 + k, mode);
        }
        EXPECT_EQ(blockA->shutdownBenefitInCurrency, blockB->shutdownBenefitInCurrency) << mode;
        EXPECT_EQ(blockA->startupCostInCurrency, blockB->startupCostInCurrency) << mode;

        Arc* arcA = AddArc(nullptr, nullptr, nullptr, nullptr, "USD", "Mild");
        Arc* arcB = AddArc(nullptr, nullptr, nullptr, nullptr, "USD", "Mild");
        fill(arcA, 1);
        fill(arcB, 1);
        const BucketCurrencyConversion convertArc(Hdr(arcB));
        for (int k = 0; k < kCheckPeriods; ++k) {
            UpdateCurrencyCostsOfBucket(Hdr(arcA), k, Bkt(arcA, k), 3.0, mode);
            convertArc.apply(k, Bkt(arcB, k), 3.0, mode);
        }
        same(arcA, arcB, "arc");
        // A bucket the object lacks: the method's answer is none, both ways.
        convertArc.apply(0, nullptr, 3.0, mode);
    }
}

// Each call computes the Block's amount afresh from shutdownBenefit and does not build on the last
// result. The calls give 3, 6 and 12 in turn; compounding the factors would have ended at 24.
TEST_F(ConversionTest, BlockOwnAmountsTakeTheLastFactor) {
    auto* block = AddNode<Block>(ClassBlock, "blk");
    block->shutdownBenefit = 3;
    const double factors[] = {1, 2, 4};
    for (uint32_t k = 0; k < 3; ++k) VirtUpdateCurrencyCosts(Hdr(block), k, factors[k], 2);
    EXPECT_EQ(12, block->shutdownBenefitInCurrency);
}

// The link's bucket follows the usual rule: flow 2 * 10 = 20 and cost 50 / 10 = 5. The part limit
// is a count, so it stays at 7 whatever the unit.
TEST_F(ConversionTest, BlenderNodeScalesItsInputLinks) {
    auto* blender = AddNode(ClassBlender, "b", nullptr, nullptr);
    auto* in = Create<Attach>(ClassAttach);
    in->direction = 1;
    auto* l = Create<BlenderLink>(ClassBlenderLink);
    l->base.base.attach = in;
    l->base.base.node = blender;
    AddBuckets(&l->base, ClassBlenderLinkBkt);
    Append(reinterpret_cast<LoadSave**>(&blender->attachFirst), reinterpret_cast<LoadSave**>(&blender->attachLast),
           Hdr(l));
    auto* lb = reinterpret_cast<BlenderLinkBkt*>(Bkt(l, 0));
    lb->commodityFlow = 2;
    lb->underCost = 50;
    lb->maxParts = 7;
    VirtScaleUom(Hdr(l), -1, 10);  // through the link: the node's body
    EXPECT_EQ(20, lb->commodityFlow);
    EXPECT_EQ(5, lb->underCost);
    EXPECT_EQ(7, lb->maxParts);
    // The link lets go of the attach point before the point is deleted, so the link is not left
    // with a pointer to freed memory when the fixture cleans up.
    l->base.base.attach = nullptr;
    LSDeleteObj(KernelTable(), in, nullptr);
}

using ValidateTest = ChecksModel;

// A clash is repaired and not merely refused: the new name is the wanted name, an underscore and
// the object's serial in hexadecimal. The return value is 0 because the name as entered was not
// accepted.
TEST_F(ValidateTest, RenameToAnExistingNameIsRepairedWithAStableId) {
    AddNode(ClassSupply, "Plant");
    auto* n2 = AddNode(ClassDemand, "N2");
    LSSetString(&n2->name, "Plant");
    FieldRef ref = Ref(n2, "Name");
    EXPECT_EQ(0, ValidateNodeFields(Hdr(n2), &ref, nullptr));
    char expected[64];
    std::snprintf(expected, sizeof expected, "Plant_%x", static_cast<unsigned>(Hdr(n2)->serial));
    EXPECT_STREQ(expected, n2->name);
    std::string log = LogText();
    EXPECT_NE(std::string::npos, log.find("Node name is not unique."));
    EXPECT_NE(std::string::npos, log.find(std::string("Renaming \"Plant\" to \"") + expected + "\""));
    EXPECT_TRUE(n2->base.flags & ObjFlagChanged);
}

// Two nodes may share a name as long as their integration ids differ. Once both ids are "A1", the
// name counts as a clash again. An empty name is never accepted as unique.
TEST_F(ValidateTest, IntegrationIdsDecideClashes) {
    auto* a = AddNode(ClassSupply, "Plant");
    auto* b = AddNode(ClassSupply, "Plant");
    a->integrationId = OwnedString("A1");
    b->integrationId = OwnedString("B2");
    EXPECT_TRUE(IsNodeNameUnique(root, b));
    LSSetString(&b->integrationId, "A1");
    EXPECT_FALSE(IsNodeNameUnique(root, b));
    EXPECT_FALSE(IsNameUnique("Plant"));
    EXPECT_TRUE(IsNameUnique("Elsewhere"));
    EXPECT_FALSE(IsNameUnique(""));
}

// The 300 characters are first cut to 256, which then equal the existing node's name and so clash.
// The second cut to 247 leaves room for the underscore and up to eight hexadecimal digits of the
// id: 247 + 1 + 8 = 256.
TEST_F(ValidateTest, LongNameIsCutWithAGrowableMessage) {
    AddNode(ClassSupply, std::string(256, 'x').c_str());
    auto* n = AddNode(ClassSupply, "n");
    LSSetString(&n->name, std::string(300, 'x').c_str());
    FieldRef ref = Ref(n, "Name");
    EXPECT_EQ(0, ValidateNodeFields(Hdr(n), &ref, nullptr));
    // Cut to 256, clashing, then cut to 247 before "_" and the id.
    EXPECT_EQ(std::string(247, 'x') + "_", std::string(n->name).substr(0, 248));
    std::string log = LogText();
    EXPECT_NE(std::string::npos, log.find("Node name must be shorter than 256 characters."));
    EXPECT_NE(std::string::npos, log.find("Node name is not unique."));
}

// An undefined code is put back to "USD" and answered with 0, while a defined one is accepted with
// 1 and the amounts in currency are recomputed.
TEST_F(ValidateTest, Currencies) {
    auto* n = AddNode(ClassSupply);
    for (int k = 0; k < kCheckPeriods; ++k) D(Bkt(n, k), "Cost") = 5;
    LSSetString(&n->currency, "XYZ");
    FieldRef ref = Ref(n, "Currency");
    EXPECT_EQ(0, ValidateNodeFields(Hdr(n), &ref, nullptr));
    EXPECT_STREQ("USD", n->currency);
    EXPECT_NE(std::string::npos, LogText().find("The currency is not a defined currency."));

    LSSetString(&n->currency, "EUR");
    EXPECT_EQ(1, ValidateNodeFields(Hdr(n), &ref, nullptr));
    // The fixture's rate for EUR gives 5 * 2 = 10 in every period, and the accepted code becomes
    // the new previous currency.
    for (int k = 0; k < kCheckPeriods; ++k) EXPECT_EQ(10, D(Bkt(n, k), "Cost in Currency"));
    EXPECT_STREQ("EUR", n->prevCurrency);
}

// An import checks the currency of every line it reads: an undefined code is told once per import,
// while outside an import every check tells it.
TEST_F(ValidateTest, UndefinedCurrencyIsToldOncePerImport) {
    // The hook is a lambda without captures, so the flag it reads must be static; an ordinary
    // local could not be reached from it.
    static bool importing = false;
    ValidateHooks().isImportingFile = [] { return importing; };
    const std::string message = "The currency is not a defined currency.";
    // Counts how often the message occurs in the log. The log keeps growing, so each case below
    // subtracts the count taken before its own checks.
    auto count = [&] {
        const std::string log = LogText();
        size_t n = 0;
        for (size_t at = log.find(message); at != std::string::npos; at = log.find(message, at + 1)) ++n;
        return n;
    };
    struct Case {
        bool importing;
        size_t told;  // messages for three checks of an undefined code
    };
    for (const Case& c : {Case{true, 1}, Case{false, 3}}) {
        importing = c.importing;
        // The flag that remembers a shown warning must be cleared before each case, or the import
        // case would start out already silenced.
        SetCurrencyWarningShown(false);
        const size_t before = count();
        for (int i = 0; i < 3; ++i) {
            auto* n = AddNode(ClassSupply);
            LSSetString(&n->currency, "XYZ");
            FieldRef ref = Ref(n, "Currency");
            EXPECT_EQ(0, ValidateNodeFields(Hdr(n), &ref, nullptr));
            EXPECT_STREQ("USD", n->currency);
        }
        EXPECT_EQ(c.told, count() - before) << "importing " << c.importing;
        // The flag is set in both cases; outside an import it simply does not hold back further
        // messages.
        EXPECT_TRUE(IsCurrencyWarningShown());
    }
    // The hook and the flag outlive this test, so both are reset to keep later tests from running
    // as if an import were under way.
    ValidateHooks().isImportingFile = nullptr;
    SetCurrencyWarningShown(false);
}

TEST_F(ValidateTest, CurrencyRefusalsKeepThePreviousCode) {
    auto* block = AddNode<Block>(ClassBlock, "blk");
    LSSetString(&block->base.currency, "XYZ");
    FieldRef ref{block, Row(block, "Currency")};
    // The row is copied so that only the copy gets the other label. Changing the row itself would
    // alter the field table that other code reads.
    FieldDesc other = *ref.field;
    other.label = "Block Currency";  // the block's own currency change runs under another label
    ref.field = &other;
    ValidateNodeFields(Hdr(block), &ref, nullptr);
    EXPECT_STREQ("USD", block->base.currency);
    EXPECT_NE(std::string::npos, LogText().find("The currency is not between the defined currencies."));

    auto* arc = AddArc(nullptr, nullptr, nullptr, nullptr);
    D(Bkt(arc, 0), "Cost") = 3;
    LSSetString(&arc->currency, "EUR");
    ref = Ref(arc, "Currency");
    ValidateArcFields(Hdr(arc), &ref, nullptr);
    // Arcs convert as nodes do: 3 * 2 = 6, and EUR becomes the previous currency.
    EXPECT_EQ(6, D(Bkt(arc, 0), "Cost in Currency"));
    EXPECT_STREQ("EUR", arc->prevCurrency);

    // Without currencies the amounts in currency become the base amounts.
    auto* n = AddNode(ClassSupply);
    D(Bkt(n, 2), "Cost") = 7;
    D(Bkt(n, 2), "Cost in Currency") = 1;
    LSDeleteObj(KernelTable(), root->currencyFirst, nullptr);
    // Both ends of the list are cleared after the delete, so that neither a currency lookup nor
    // the cleanup follows a pointer to freed memory.
    root->currencyFirst = root->currencyLast = nullptr;
    LSSetString(&n->currency, "EUR");
    ref = Ref(n, "Currency");
    EXPECT_EQ(0, ValidateNodeFields(Hdr(n), &ref, nullptr));
    EXPECT_STREQ("USD", n->currency);
    // With no rate to apply, the base cost of 7 replaces the outdated 1, even though EUR itself is
    // refused.
    EXPECT_EQ(7, D(Bkt(n, 2), "Cost in Currency"));
    EXPECT_NE(std::string::npos, LogText().find("There are no currencies defined."));
}

// The third argument carries the unit factor when the unit of measure is the changed field. A
// factor of 1 leaves Max at 4, and a factor of 3 makes it 12.
TEST_F(ValidateTest, UnitFactorAndRiskStrategyOfNodesAndArcs) {
    auto* n = AddNode(ClassMachine);
    D(Bkt(n, 0), "Max") = 4;
    n->uom = OwnedString("kg");
    FieldRef ref = Ref(n, "Unit of Measure");
    const double one = 1.0, three = 3.0;
    ValidateNodeFields(Hdr(n), &ref, &one);
    EXPECT_EQ(4, D(Bkt(n, 0), "Max"));
    ValidateNodeFields(Hdr(n), &ref, &three);
    EXPECT_EQ(12, D(Bkt(n, 0), "Max"));

    auto* arc = AddArc(nullptr, nullptr, nullptr, nullptr);
    D(Bkt(arc, 2), "Cost") = 10;
    LSSetString(&arc->riskStrategy, "Risky");
    ref = Ref(arc, "Risk Strategy");
    EXPECT_EQ(1, ValidateArcFields(Hdr(arc), &ref, nullptr));
    // Validating the strategy field recomputes the arc's risk costs at once: 10 * 1.5 + 2 = 17.
    EXPECT_EQ(17, D(Bkt(arc, 2), "Risk Adjusted Cost"));
    // An arc bucket goes to class method 11 and marks its arc.
    D(Bkt(arc, 1), "Max") = 3;
    D(Bkt(arc, 1), "Flow") = 10;
    ref = Ref(Bkt(arc, 1), "Flow");
    EXPECT_EQ(0, ValidateArcFields(Hdr(Bkt(arc, 1)), &ref, nullptr));
    EXPECT_TRUE(arc->base.flags & ObjFlagChanged);
}

// Units: commodity "Steel" with base kg and t (1, 1000).
class UomTest : public ChecksModel {
protected:
    void SetUp() override {
        ChecksModel::SetUp();
        steel = Create<Commodity>(ClassCommodity);
        steel->name = OwnedString("Steel");
        steel->uomTable = new UOMConversionTable;
        steel->uomTable->setBaseUom("kg");
        // One t equals 1000 kg, so going from t to kg multiplies quantities by 1000 and divides
        // costs per unit by 1000.
        steel->uomTable->setFactors("t", 1, 1000);
        Append(reinterpret_cast<LoadSave**>(&root->commodityFirst), reinterpret_cast<LoadSave**>(&root->commodityLast),
               Hdr(steel));
    }
    // The test made the table itself, so it deletes it and clears the pointer before the fixture
    // frees the commodity. Deleting the manager drops its units and its rename and deletion
    // parameters, so the next test starts with a new one.
    void TearDown() override {
        delete steel->uomTable;
        steel->uomTable = nullptr;
        delete UOMManager::instance();
        ChecksModel::TearDown();
    }
    Commodity* steel = nullptr;
};

TEST_F(UomTest, ChangeArcUnitFromTonnesToKilograms) {
    auto* arc = AddArc(nullptr, nullptr, nullptr, nullptr);
    arc->commodity = steel;
    arc->uom = OwnedString("t");
    for (int k = 0; k < kCheckPeriods; ++k) {
        ::Bucket* b = Bkt(arc, k);
        for (const char* q : {"Flow", "Min", "Max", "Baseline"}) D(b, q) = 2;
        for (const char* m : {"Cost", "Cost in Currency", "Revenue", "Revenue in Currency", "Risk Adjusted Cost"})
            D(b, m) = 3000;
    }
    // Quantities go from 2 to 2000 and money per unit from 3000 to 3, including the amounts in
    // currency and the risk cost.
    EXPECT_TRUE(ChangeObjUom(*UOMManager::instance(), Hdr(arc), "kg", false));
    EXPECT_STREQ("kg", arc->uom);
    for (int k = 0; k < kCheckPeriods; ++k) {
        ::Bucket* b = Bkt(arc, k);
        for (const char* q : {"Flow", "Min", "Max", "Baseline"}) EXPECT_EQ(2000, D(b, q)) << q;
        for (const char* m : {"Cost", "Cost in Currency", "Revenue", "Revenue in Currency", "Risk Adjusted Cost"})
            EXPECT_EQ(3, D(b, m)) << m;
    }
    // A unit without factors in the commodity's table cannot be converted to, so the call fails
    // and the arc keeps its old unit.
    EXPECT_FALSE(ChangeObjUom(*UOMManager::instance(), Hdr(arc), "lb", false));  // not in the table
    EXPECT_STREQ("kg", arc->uom);
}

TEST_F(UomTest, AUnitWithAZeroPlanningFactorTakesQuantitiesOneToOne) {
    // "zero" (1, 0) states no amount of kg: an arc moved into it or out of it keeps its numbers
    // instead of an infinite Max and costs of 0 (or the reverse).
    steel->uomTable->setFactors("zero", 1, 0);
    auto* arc = AddArc(nullptr, nullptr, nullptr, nullptr);
    arc->commodity = steel;
    arc->uom = OwnedString("kg");
    D(Bkt(arc, 0), "Max") = 300;
    D(Bkt(arc, 0), "Flow") = 0;
    D(Bkt(arc, 0), "Cost") = 2;
    // Each step starts from the result of the one before. Max stays at 300 through the first three
    // units, and the last step treats "zero" as kg: 300 / 1000 = 0.3, with the cost going from 2
    // to 2000.
    for (const char* unit : {"zero", "kg", "zero", "t"}) {
        SCOPED_TRACE(unit);
        ASSERT_TRUE(ChangeObjUom(*UOMManager::instance(), Hdr(arc), unit, false));
        EXPECT_STREQ(unit, arc->uom);
        const bool tonnes = std::string(unit) == "t";
        EXPECT_DOUBLE_EQ(tonnes ? 0.3 : 300, D(Bkt(arc, 0), "Max"));
        // A flow of 0 is worth checking because 0 times an infinite factor would not be 0 but NaN.
        EXPECT_EQ(0, D(Bkt(arc, 0), "Flow"));
        EXPECT_DOUBLE_EQ(tonnes ? 2000 : 2, D(Bkt(arc, 0), "Cost"));
    }
}

TEST_F(UomTest, NodesWithoutUnitAndUnitsAtAttachPoints) {
    // These classes have no unit to change, so the request counts as done and not as a failure.
    for (int32_t cls : {ClassProcess, ClassBlock, ClassLimiter})
        EXPECT_TRUE(ChangeObjUom(*UOMManager::instance(), Hdr(AddNode(cls)), "kg", false)) << cls;

    auto* supply = AddNode(ClassSupply);
    auto* point = Create<Attach>(ClassAttach);
    point->commodity = steel;
    auto* link = Create<AttachLink>(ClassAttachLink);
    link->attach = point;
    link->node = supply;
    Append(reinterpret_cast<LoadSave**>(&supply->attachFirst), reinterpret_cast<LoadSave**>(&supply->attachLast),
           Hdr(link));
    // The unit of an attach point is the one its arcs agree on. With no arcs, or with arcs in
    // different units as further down, the answer is "Default_UOM".
    EXPECT_EQ("Default_UOM", GetAttachArcsUOM(link));
    auto* sink = AddNode(ClassDemand, "sink");
    auto* a1 = AddArc(supply, link, sink, nullptr);
    a1->uom = OwnedString("t");
    auto* a2 = AddArc(supply, link, sink, nullptr);
    a2->uom = OwnedString("t");
    EXPECT_EQ("t", GetAttachArcsUOM(link));
    LSSetString(&a2->uom, "kg");
    EXPECT_EQ("Default_UOM", GetAttachArcsUOM(link));

    supply->uom = OwnedString("t");
    D(Bkt(supply, 0), "Max") = 3;
    // Only the node itself is converted, 3 t to 3000 kg. Its arc a1 stays in t, which the rename
    // check at the end relies on.
    EXPECT_TRUE(ChangeObjUom(*UOMManager::instance(), Hdr(supply), "kg", false));
    EXPECT_STREQ("kg", supply->uom);
    EXPECT_EQ(3000, D(Bkt(supply, 0), "Max"));

    // The rename walk follows the manager's parameters.
    UOMManager::instance()->renamedUom = "kg";
    UOMManager::instance()->newUomName = "kilo";
    // The names are read from the manager, so both must be set before the walk. It reaches nodes
    // and arcs alike but passes over a1, whose unit is t.
    RenameObjUom(*UOMManager::instance());
    EXPECT_STREQ("kilo", supply->uom);
    EXPECT_STREQ("kilo", a2->uom);
    EXPECT_STREQ("t", a1->uom);

    // The attach point is not owned by the link.
    link->attach = nullptr;
    // The commodity belongs to the model's list, so the point gives it up before being deleted.
    point->commodity = nullptr;
    LSDeleteObj(KernelTable(), point, nullptr);
}

// The walk after a unit's deletion converts only the objects measured in it (or all, for the base).
TEST_F(UomTest, DeletionWalk) {
    steel->uomTable->setFactors("lb", 1, 0.5);
    auto* sink = AddNode(ClassDemand, "sink");
    auto* arc = AddArc(nullptr, nullptr, sink, nullptr);
    arc->commodity = steel;
    arc->uom = OwnedString("t");
    D(Bkt(arc, 0), "Flow") = 2;
    UOMManager& m = *UOMManager::instance();
    m.deletingUom = "lb";  // used by nothing
    ConvertObjUomForDeletion(m);
    EXPECT_STREQ("t", arc->uom);
    EXPECT_EQ(2, D(Bkt(arc, 0), "Flow"));
    m.deletingUom = "t";  // to the base, in base units
    ConvertObjUomForDeletion(m);
    EXPECT_STREQ("kg", arc->uom);
    EXPECT_EQ(2000, D(Bkt(arc, 0), "Flow"));
    // Only the label is changed here, so the arc now reads 2000 lb. At 0.5 kg per lb, the next
    // walk turns that into 1000.
    LSSetString(&arc->uom, "lb");
    m.deletingUom = "kg";  // the base itself: to "Default_UOM", in the old base unit
    ConvertObjUomForDeletion(m);
    EXPECT_STREQ("Default_UOM", arc->uom);
    EXPECT_EQ(1000, D(Bkt(arc, 0), "Flow"));
}

TEST_F(UomTest, StorageLevelUnitPropagatesAlongItsArcs) {
    auto* level = Create<Commodity>(ClassCommodity);
    level->name = OwnedString("-Storage Level");
    Append(reinterpret_cast<LoadSave**>(&root->commodityFirst), reinterpret_cast<LoadSave**>(&root->commodityLast),
           Hdr(level));
    std::vector<Attach*> points;
    // Hangs a new attach point on the node through a new link; direction 1 is an input and 0 an
    // output. The points are collected because the links do not own them and the test has to
    // delete them itself.
    auto link = [&](Node* node, Commodity* c, uint8_t direction) {
        auto* a = Create<Attach>(ClassAttach);
        a->commodity = c;
        a->direction = direction;
        points.push_back(a);
        auto* l = Create<AttachLink>(ClassAttachLink);
        l->attach = a;
        l->node = node;
        Append(reinterpret_cast<LoadSave**>(&node->attachFirst), reinterpret_cast<LoadSave**>(&node->attachLast),
               Hdr(l));
        return l;
    };
    auto* storage = AddNode<Storage>(ClassStorage, "st");
    storage->storageLevelUom = OwnedString("t");
    UOMManager& m = *UOMManager::instance();
    SetStorageLevelUom(m, &storage->base, "kg");  // no "-Storage Level" output yet: kept
    EXPECT_STREQ("t", storage->storageLevelUom);

    // The level commodity is given no conversion table here. The 1000 between t and kg is stated
    // only by Steel, which comes in through this input.
    link(&storage->base, steel, 1);
    AttachLink* out = link(&storage->base, level, 0);
    auto* monitor = AddNode(ClassMonitor, "mon");
    AttachLink* in = link(monitor, level, 1);
    Arc* arc = AddArc(&storage->base, out, monitor, in);
    arc->commodity = level;
    D(Bkt(arc, 0), "Flow") = 3;
    D(Bkt(monitor, 0), "Max") = 4;
    // The new unit travels from the storage along the level output's arc to the monitor at its far
    // end. Each object is converted with its own numbers: the flow from 3 to 3000 and the
    // monitor's Max from 4 to 4000.
    SetStorageLevelUom(m, &storage->base, "kg");
    EXPECT_STREQ("kg", storage->storageLevelUom);
    EXPECT_STREQ("kg", arc->uom);
    EXPECT_STREQ("kg", monitor->uom);
    EXPECT_EQ(3000, D(Bkt(arc, 0), "Flow"));
    EXPECT_EQ(4000, D(Bkt(monitor, 0), "Max"));
    // A unit named in another case: the level, its arcs and their ends take it as the model spells
    // it, not a spelling no unit has.
    m.addUom("kg");
    m.addUom("t");
    SetStorageLevelUom(m, &storage->base, "T");
    EXPECT_STREQ("t", storage->storageLevelUom);
    EXPECT_STREQ("t", arc->uom);
    EXPECT_STREQ("t", monitor->uom);
    EXPECT_EQ(3, D(Bkt(arc, 0), "Flow"));
    EXPECT_EQ(4, D(Bkt(monitor, 0), "Max"));

    for (Attach* a : points) {
        a->commodity = nullptr;
        LSDeleteObj(KernelTable(), a, nullptr);
    }
    // The points are gone by now, so every link's pointer to one is cleared before the fixture
    // frees the nodes and their links.
    for (Node* n : {&storage->base, monitor})
        for (AttachLink* l = n->attachFirst; l; l = reinterpret_cast<AttachLink*>(l->base.next)) l->attach = nullptr;
}

}  // namespace
