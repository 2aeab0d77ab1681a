// The field rows of every model class (own rows only, in table order) and the static class-to-table
// map. Each stored row's position is the offset of its record member, and its width is checked
// against the field type at compile time, so a record edit that breaks a row fails the build.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "kernel/bounds.h"
#include "kernel/computed.h"
#include "kernel/fields.h"
#include "kernel/naming.h"
#include "kernel/periods.h"
#include "kernel/noderecords.h"
#include "kernel/records.h"
#include "kernel/tagtable.h"

// The stored byte is the index, and the third entry is the blank shown for 2. BooleanName in
// elements.cpp keeps its own copy of these names, so a changed text has to be changed in both
// places.
const char* const BooleanChoiceLabels[3] = {"False", "True", " "};
// Used by the YesNo rows, which present two names, and by YesNoIgnore, which also reaches the
// blank third entry.
const char* const YesNoChoiceLabels[3] = {"No", "Yes", " "};
// Same index rule as the two lists above: 0 is off, 1 is on, 2 is the blank.
const char* const OnOffChoiceLabels[3] = {"Off", "On", " "};
// The six named categories take indexes 0 to 5 and the blank choice is last, at 6. Category rows
// store the text itself, not this index, so renaming an entry leaves values already stored with
// the old text.
const char* const CategoryChoiceLabels[7] = {"Demand", "Inventory", "Manufacturing", "Transportation",
                                             "Supply", "Other", "  "};
// All slots start as null and nothing in this file fills them. The rows keep the address of the
// array, so names written later show up without touching the rows, and readers must be ready for
// null slots.
const char* CurrencyChoiceLabels[ListChoiceCapacity] = {};
// Starts as null like the currency list, but its last slot receives the blank choice at start-up,
// so whoever fills in names must stop before that slot.
const char* RiskStrategyChoiceLabels[ListChoiceCapacity] = {};
// A fixed list of one unit and the blank choice at index 1. The rows that use it pass the count 2
// by hand, so a longer list needs that count raised in the UOM macro, in the storage level row and
// in the process link row.
const char* UomChoiceLabels[2] = {"Default_UOM", "  "};

namespace {

// The last risk strategy slot is the blank choice; the list's owner fills the ones before it.
struct RiskListBlankSlot {
    // Runs during dynamic initialisation. An initialiser in another source that runs earlier would
    // still find null in this slot.
    RiskListBlankSlot() { RiskStrategyChoiceLabels[ListChoiceCapacity - 1] = "  "; }
} riskListBlankSlot;

}  // namespace

// Stands in for a getter that has not been supplied. Its address doubles as a marker:
// GetFieldElement compares against it and uses an empty value, while code that calls it without
// that test ends the process.
const void* FieldGetterPending(void*, void*) {
    std::fprintf(stderr, "pending field getter\n");
    std::abort();
}

namespace {

using FT = FieldType;

// Tells whether a member of this many bytes can hold the field type. Only the size is compared, so
// an 8-byte integer member would pass as Double, and Double and PosDouble can be swapped without
// the build noticing.
constexpr bool WidthFits(FT t, size_t width) {
    switch (t) {
    case FT::Boolean: case FT::BooleanIgnore: case FT::YesNo: case FT::YesNoIgnore: case FT::OnOff:
    case FT::OnOffIgnore:
        // The boolean types are read through a uint8_t pointer, so the member must be a single
        // byte; a four-byte flag is refused.
        return width == 1;
    case FT::Integer: case FT::PosInteger: case FT::Multi:
        // Multi belongs with the integers because it stores the choice number, whereas
        // NestedString stores the chosen text.
        return width == 4;
    case FT::Double: case FT::PosDouble:
        return width == 8;
    case FT::String: case FT::NestedString:
        // The pointer size is taken from the target, so the same rows pass in 32-bit and 64-bit
        // builds.
        return width == sizeof(char*);
    default:
        // FuncString and FuncDouble end here. They have no member to measure, so Row refuses them
        // and they have to be built with Computed.
        return false;
    }
}

// Builds a stored row. The caller passes offset and width together through the AT macro, so both
// describe the same member.
constexpr FieldDesc Row(FT t, const char* label, size_t position, size_t width, uint32_t tag, uint32_t access) {
    // A throw reached while the compiler evaluates a constinit array makes the initialiser
    // non-constant, and that is a build error. A Double row over a 4-byte member, for instance,
    // gives WidthFits false and stops the build here.
    if (!WidthFits(t, width)) throw "field type does not fit the record member";
    // The values follow the member order of FieldDesc, so a member added to or moved in that
    // struct needs this list and the one in Computed adjusted. Presentation starts as plain, with
    // no getter, no value lists and 0 choices.
    FieldDesc d{t, label, static_cast<int32_t>(position), PresentPlain, nullptr, nullptr, nullptr, 0, access, 0, 0, tag};
    switch (t) {
    case FT::Boolean: d.values = BooleanChoiceLabels; d.presentation = PresentTwoNames; break;
    case FT::YesNo: d.values = YesNoChoiceLabels; d.presentation = PresentTwoNames; break;
    // The only boolean type here that gets three states, so that the blank third name can be shown
    // and chosen.
    case FT::YesNoIgnore: d.values = YesNoChoiceLabels; d.presentation = PresentThreeStates; break;
    // Has names but keeps the plain presentation, unlike Boolean and YesNo.
    case FT::OnOff: d.values = OnOffChoiceLabels; break;
    // Numbers and strings keep null value lists. NestedString and Multi pass through here too and
    // get their lists afterwards from ListRow, CategoryRow or MapSymbolRow.
    default: break;
    }
    // Matching uses the displayed names. A helper that replaces values after this call has to
    // replace matchValues as well, as the three helpers below do.
    d.matchValues = d.values;
    return d;
}

// Builds a row without a record member: the value comes from the getter, and the row is always
// read-only. When no getter is given, the pending one is used.
constexpr FieldDesc Computed(FT t, const char* label, uint32_t tag, FieldGetter getter = FieldGetterPending) {
    // FieldComputed takes the place of an offset, so the position of such a row must not be added
    // to an object's address.
    return FieldDesc{t, label, FieldComputed, PresentComputed, getter, nullptr, nullptr, 0, FieldReadOnly, 0, 0, tag};
}

// A list-valued NestedString whose list lives elsewhere: the presentation is its choices - 1.
constexpr FieldDesc ListRow(const char* label, size_t position, size_t width, uint32_t tag, const char* const* values,
                            uint32_t choices) {
    // Row checks that the member is a char pointer; the list is attached afterwards because it
    // depends on the field and not on the type.
    FieldDesc d = Row(FT::NestedString, label, position, width, tag, FieldEditable);
    d.values = d.matchValues = values;
    d.choices = choices;
    // The presentation is the index of the last choice. For the unit list that is 2 - 1 = 1, the
    // blank entry, and for the risk strategies it is the slot filled by RiskListBlankSlot. The
    // cast to 16 bits limits how long a list may be.
    d.presentation = static_cast<int16_t>(choices - 1);
    return d;
}

// The position is a parameter because nodes and arcs keep their category in different records;
// label, tag and list are the same for both.
constexpr FieldDesc CategoryRow(size_t position, size_t width) {
    FieldDesc d = Row(FT::NestedString, "Category", position, width, Tag_Category, FieldEditable);
    d.values = d.matchValues = CategoryChoiceLabels;
    d.choices = CategoryChoiceCount;
    // Replaces the last-index presentation of ListRow, so a category is recognised by this code
    // and by the category mark below, not by the length of its list.
    d.presentation = PresentStringChoice;
    d.category = 1;
    return d;
}

// Shared by blocks and map legend keys, so both offer the same symbols under the same tag.
constexpr FieldDesc MapSymbolRow(size_t position, size_t width) {
    // Multi makes the stored value a 4-byte index into SSMapSymbolNames. Reordering those names
    // would therefore change the symbol of existing values, which is not so for the text-valued
    // lists.
    FieldDesc d = Row(FT::Multi, "Map Symbol", position, width, Tag_symbol, FieldEditable);
    d.values = d.matchValues = SSMapSymbolNames;
    // The count bounds the index: FormatElementValue shows a number at or above it as digits
    // instead of reading past the names.
    d.choices = MapSymbolChoiceCount;
    d.presentation = PresentIndexChoice;
    return d;
}

// sizeof does not evaluate its operand, so declval needs no object. Written as an expression, the
// member may also be a path, such as solve.kOfNMode in the root.
#define WIDTH(REC, MEMBER) sizeof(std::declval<REC&>().MEMBER)
// Expands to two arguments, offset and width, which fill the position and width parameters of the
// row functions. Naming the member once keeps the two from drifting apart.
#define AT(REC, MEMBER) offsetof(REC, MEMBER), WIDTH(REC, MEMBER)
// A stored row: type, label, record and member, tag, then FieldReadOnly or FieldAccessCarried.
#define F(T, LABEL, REC, MEMBER, TAG) Row(FT::T, LABEL, AT(REC, MEMBER), Tag_##TAG, FieldEditable)
// The general stored row, for members whose access is not plainly editable; F and RO fix the
// access. Label and tag are separate arguments, and nothing checks that they agree with the
// member.
#define FA(T, LABEL, REC, MEMBER, TAG, ACCESS) Row(FT::T, LABEL, AT(REC, MEMBER), Tag_##TAG, ACCESS)
// Read-only here concerns the access given to the field. The member is stored all the same and is
// read by its offset like an editable one.
#define RO(T, LABEL, REC, MEMBER, TAG) FA(T, LABEL, REC, MEMBER, TAG, FieldReadOnly)
#define C(T, LABEL, TAG) Computed(FT::T, LABEL, Tag_##TAG)
// A computed row with its getter.
#define CG(T, LABEL, TAG, GETTER) Computed(FT::T, LABEL, Tag_##TAG, GETTER)
// The same getter serves each bucket type that lists this row, so it has to tell the bucket
// classes apart by itself.
#define DELTA() CG(FuncDouble, "Delta", delta, GetBucketDelta)
// Takes the record because nodes and arcs each have their own uom member. The 2 is the length of
// UomChoiceLabels.
#define UOM(REC, MEMBER) ListRow("Unit of Measure", AT(REC, MEMBER), Tag_uom, UomChoiceLabels, 2)
// Uses the offset within Node for all node types. GetFieldElement adds it to the object's own
// address, so it holds only while the Node part stands at the start of each node type's record.
#define CATEGORY() CategoryRow(AT(Node, category))
// Four rows in one macro, so nodes and arcs keep the same labels and tags. It ends without a
// comma; the list using it supplies one.
#define USER_FIELDS(REC)                                                                                   \
    F(String, "Field 1", REC, field1, userDefinedField1), F(String, "Field 2", REC, field2, userDefinedField2), \
        F(String, "Field 3", REC, field3, userDefinedField3), F(String, "Field 4", REC, field4, userDefinedField4)

// ---- Classes that are no node or bucket.

constinit FieldDesc kCommodityRows[] = {
    F(String, "Name", Commodity, name, name),
    F(String, "Description", Commodity, description, description),
    F(String, "Family", Commodity, family, family),
    RO(String, "Commodity Id", Commodity, commodityId, commodityId),
};

// Rows that belong to Node itself. The tables of the node types do not repeat them, so a field
// added here concerns all node types, while one added to a type's table concerns that type alone.
constinit FieldDesc kNodeRows[] = {
    F(String, "Name", Node, name, name),
    RO(String, "Integration ID", Node, integrationId, integrationId),
    ListRow("Currency", AT(Node, currency), Tag_currency, CurrencyChoiceLabels, ListChoiceCapacity),
    ListRow("Risk Strategy", AT(Node, riskStrategy), Tag_riskStrategy, RiskStrategyChoiceLabels, ListChoiceCapacity),
};

// The period is worked out by a getter and so cannot be edited as a field. Being a row of Bucket,
// it is not repeated in the tables of the bucket types.
constinit FieldDesc kBucketRows[] = {CG(FuncString, "Period", period, GetBucketPeriodField)};

// The commodity and both ends are computed from what the arc is linked to, so they are read-only
// here. The unit, currency, risk strategy and category are stored in the arc, which is why they
// name Arc and not Node.
constinit FieldDesc kArcRows[] = {
    F(String, "Name", Arc, name, name),
    CG(FuncString, "Commodity", commodity, GetArcCommodityField),
    UOM(Arc, uom),
    CG(FuncString, "Commodity Id", commodityId, GetArcCommodityIdField),
    CG(FuncString, "From", from, GetArcFromField),
    CG(FuncString, "From Id", fromId, GetArcFromIdField),
    CG(FuncString, "To", to, GetArcToField),
    CG(FuncString, "To Id", toId, GetArcToIdField),
    CG(FuncDouble, "Distance", distance, GetArcDistanceField),
    ListRow("Currency", AT(Arc, currency), Tag_currency, CurrencyChoiceLabels, ListChoiceCapacity),
    ListRow("Risk Strategy", AT(Arc, riskStrategy), Tag_riskStrategy, RiskStrategyChoiceLabels, ListChoiceCapacity),
    F(String, "Map Arc Color", Arc, mapArcColor, maparccolor),
    CategoryRow(AT(Arc, category)),
    USER_FIELDS(Arc),
};

// Flow, costs and revenues are typed Double, the bounds and the baseline PosDouble. The two types
// have the same width, so the compile-time check does not catch a mix-up between them.
constinit FieldDesc kArcBktRows[] = {
    F(Double, "Flow", ArcBkt, flow, flow),
    F(YesNo, "Fix", ArcBkt, fix, fixed),
    F(YesNo, "Relaxed Constraint", ArcBkt, relaxedConstraint, relaxedconstraint),
    RO(Double, "Oppor.", ArcBkt, opportunity, opportunity),
    F(Double, "Cost", ArcBkt, cost, cost),
    F(Double, "Cost in Currency", ArcBkt, costInCurrency, costincurrency),
    F(Double, "Revenue", ArcBkt, revenue, revenue),
    F(Double, "Revenue in Currency", ArcBkt, revenueInCurrency, revenueincurrency),
    F(Double, "Risk Adjusted Cost", ArcBkt, riskCost, riskCost),
    F(PosDouble, "Min", ArcBkt, min, min),
    F(PosDouble, "Max", ArcBkt, max, max),
    F(PosDouble, "Baseline", ArcBkt, baseline, baseline),
    DELTA(),
};

// ---- Node types.

// The rows of the node types measured in one commodity (Supply, Demand, Machine ... Tool).
constinit FieldDesc kCommodityNodeRows[] = {
    CG(FuncString, "Commodity", commodity, GetNodeCommodityField), UOM(Node, uom), CG(FuncString, "Commodity Id", commodityId, GetNodeCommodityIdField), CATEGORY(),
    USER_FIELDS(Node),
};

// These types have neither commodity nor unit rows, which is what sets this list apart from
// kCommodityNodeRows.
constinit FieldDesc kCategoryNodeRows[] = {CATEGORY(), USER_FIELDS(Node)};  // Limiter, Process

// Two unit rows with the same choices but different members and tags: uom lies in Node,
// storageLevelUom in Storage. Exchanging them would still compile, since both are char pointers.
constinit FieldDesc kStorageRows[] = {
    CG(FuncString, "Commodity", commodity, GetNodeCommodityField),
    UOM(Node, uom),
    ListRow("Storage Level UOM", AT(Storage, storageLevelUom), Tag_storageLevelUom, UomChoiceLabels, 2),
    CG(FuncString, "Commodity Id", commodityId, GetNodeCommodityIdField),
    CATEGORY(),
    USER_FIELDS(Node),
};

// Mixes offsets into Batch with offsets into Node in one list. Both are counted from the start of
// the object, so this works because a Batch begins with its Node part.
constinit FieldDesc kBatchRows[] = {
    CG(FuncString, "Commodity", commodity, GetNodeCommodityField),
    UOM(Node, uom),
    CG(FuncString, "Commodity Id", commodityId, GetNodeCommodityIdField),
    F(YesNo, "Single Period Setups", Batch, singlePeriodSetups, singlePeriodSetups),
    F(PosInteger, "Sequence", Batch, sequence, sequence),
    CATEGORY(),
    USER_FIELDS(Node),
};

// Has a unit but no commodity rows; the Source text takes the first place instead.
constinit FieldDesc kControllerRows[] = {
    F(String, "Source", Controller, source, source), UOM(Node, uom), CATEGORY(), USER_FIELDS(Node),
};

// The commodity comes from the same getter as for other nodes but has its own label and the tag
// outputcommodity, so a lookup by the tag commodity does not find it on a blender.
constinit FieldDesc kBlenderRows[] = {
    CG(FuncString, "Output Commodity", outputcommodity, GetNodeCommodityField),
    UOM(Node, uom),
    F(YesNo, "Make Up Slack", Blender, makeUpSlack, makeUpSlack),
    CATEGORY(),
    USER_FIELDS(Node),
};

// Keeps the usual commodity label and tag, in contrast to the blender. Neither of the two lists a
// Commodity Id row.
constinit FieldDesc kSeparatorRows[] = {
    CG(FuncString, "Commodity", commodity, GetNodeCommodityField),
    UOM(Node, uom),
    F(YesNo, "Allow Waste", Separator, allowWaste, allowWaste),
    CATEGORY(),
    USER_FIELDS(Node),
};

// Longitude goes under the tag mapx and latitude under mapy, so x is the east-west value. Each
// cost or benefit has a second member for its amount in currency; the two are independent rows,
// and nothing in the table keeps them in step.
constinit FieldDesc kBlockRows[] = {
    MapSymbolRow(AT(Block, mapSymbol)),
    F(Double, "Longitude", Block, longitude, mapx),
    F(Double, "Latitude", Block, latitude, mapy),
    F(String, "Map Node Color", Block, mapNodeColor, mapnodecolor),
    RO(String, "Image", Block, image, image),
    RO(String, "CAM Set", Block, camSet, SSCAMset),
    F(YesNo, "Rationalize", Block, rationalize, capMan),
    F(YesNo, "Open at Start", Block, openAtStart, openAtStart),
    F(YesNo, "Is Location", Block, isLocation, isLocation),
    F(Double, "Shutdown Benefit", Block, shutdownBenefit, shutdownBenefit),
    F(Double, "Shutdown Benefit in Currency", Block, shutdownBenefitInCurrency, shutdownBenefitincurrency),
    F(Double, "Startup Cost", Block, startupCost, startupCost),
    F(Double, "Startup Cost in Currency", Block, startupCostInCurrency, startupCostincurrency),
    CATEGORY(),
    USER_FIELDS(Node),
};

// ---- Buckets of the node types.

constinit FieldDesc kSupplyBktRows[] = {
    F(PosDouble, "Used:", SupplyBkt, used, amount),
    F(YesNo, "Fix", SupplyBkt, fix, fixed),
    F(YesNo, "Relaxed Constraint", SupplyBkt, relaxedConstraint, relaxedconstraint),
    CG(FuncDouble, "+O -U", overunder, GetSupplyBktOverUnder),
    RO(Double, "Oppor.", SupplyBkt, opportunity, opportunity),
    F(PosDouble, "Min", SupplyBkt, min, min),
    F(PosDouble, "Max", SupplyBkt, max, max),
    F(Double, "Cost", SupplyBkt, cost, cost),
    F(Double, "Cost in Currency", SupplyBkt, costInCurrency, costincurrency),
    F(Double, "Revenue", SupplyBkt, revenue, revenue),
    F(Double, "Revenue in Currency", SupplyBkt, revenueInCurrency, revenueincurrency),
    F(Double, "Risk Adjusted Cost", SupplyBkt, riskCost, riskCost),
    F(PosDouble, "Under Cost", SupplyBkt, underCost, undercost),
    F(PosDouble, "Over Cost", SupplyBkt, overCost, overcost),
    F(PosDouble, "Storage:", SupplyBkt, storage, storage),
    F(PosDouble, "Storage Cost", SupplyBkt, storageCost, storagecost),
    F(PosDouble, "Storage Cost in Currency", SupplyBkt, storageCostInCurrency, storagecostincurrency),
    F(PosDouble, "Storage Min", SupplyBkt, storageMin, storagemin),
    F(PosDouble, "Storage Max", SupplyBkt, storageMax, storagemax),
    F(PosDouble, "Baseline", SupplyBkt, baseline, baseline),
    DELTA(),
};

// Follows the supply bucket row by row, with the satisfied amount under the same tag, amount. It
// has no Relaxed Constraint row and adds two demand series before Delta.
constinit FieldDesc kDemandBktRows[] = {
    F(PosDouble, "Satisfied", DemandBkt, satisfied, amount),
    F(YesNo, "Fix", DemandBkt, fix, fixed),
    CG(FuncDouble, "+O -U", overunder, GetDemandBktOverUnder),
    RO(Double, "Oppor.", DemandBkt, opportunity, opportunity),
    F(PosDouble, "Min", DemandBkt, min, min),
    F(PosDouble, "Max", DemandBkt, max, max),
    F(Double, "Cost", DemandBkt, cost, cost),
    F(Double, "Cost in Currency", DemandBkt, costInCurrency, costincurrency),
    F(Double, "Revenue", DemandBkt, revenue, revenue),
    F(Double, "Revenue in Currency", DemandBkt, revenueInCurrency, revenueincurrency),
    F(Double, "Risk Adjusted Cost", DemandBkt, riskCost, riskCost),
    F(PosDouble, "Under Cost", DemandBkt, underCost, undercost),
    F(PosDouble, "Over Cost", DemandBkt, overCost, overcost),
    F(PosDouble, "Storage:", DemandBkt, storage, storage),
    F(PosDouble, "Storage Cost", DemandBkt, storageCost, storagecost),
    F(PosDouble, "Storage Cost in Currency", DemandBkt, storageCostInCurrency, storagecostincurrency),
    F(PosDouble, "Storage Min", DemandBkt, storageMin, storagemin),
    F(PosDouble, "Storage Max", DemandBkt, storageMax, storagemax),
    F(PosDouble, "Baseline", DemandBkt, baseline, baseline),
    F(PosDouble, "Demand 1", DemandBkt, demand1, demand1),
    F(PosDouble, "Demand 2", DemandBkt, demand2, demand2),
    DELTA(),
};

// Revenue is computed here, though supply and demand buckets store it under the same tag, so code
// going by the tag must check the access before writing. Max Demand and Min Sales use the plain
// tags max and min, and Base Demand uses forecast.
constinit FieldDesc kPromotionBktRows[] = {
    F(PosDouble, "Sales Planned:", PromotionBkt, salesPlanned, amount),
    F(YesNo, "Fix", PromotionBkt, fix, fixed),
    F(PosDouble, "Price", PromotionBkt, price, price),
    F(PosDouble, "Price in Currency", PromotionBkt, priceInCurrency, priceincurrency),
    CG(FuncDouble, "Revenue", revenue, GetPromotionBktRevenue),
    CG(FuncDouble, "Revenue in Currency", revenueincurrency, GetPromotionBktRevenueInCurrency),
    F(PosDouble, "Max Demand", PromotionBkt, maxDemand, max),
    F(PosDouble, "Base Demand", PromotionBkt, baseDemand, forecast),
    F(PosDouble, "Min Sales", PromotionBkt, minSales, min),
    F(PosDouble, "Sales/Promotion", PromotionBkt, salesPerPromotion, promoEffect),
    F(PosDouble, "Promotion Spending", PromotionBkt, promotionSpending, promoAmount),
    F(PosDouble, "Promotion Spending in Currency", PromotionBkt, promotionSpendingInCurrency, promoAmountincurrency),
    F(PosDouble, "Baseline", PromotionBkt, baseline, baseline),
    DELTA(),
};

// One getter serves both bucket classes, so it has to accept either. The flow is computed and
// read-only here, while arcs and batches store theirs.
constinit FieldDesc kFlowBktRows[] = {CG(FuncDouble, "Flow", flow, GetWorkingBktFlow)};  // WorkingBkt, ReplicatorBkt

// Last Run and Last Batches are Integer and not PosInteger. Both types are four bytes wide, so
// only the type named here tells them apart.
constinit FieldDesc kBatchBktRows[] = {
    F(PosDouble, "Flow", BatchBkt, flow, flow),
    F(YesNo, "Fix", BatchBkt, fix, fixed),
    F(YesNo, "Relaxed Constraint", BatchBkt, relaxedConstraint, relaxedconstraint),
    F(PosDouble, "Minimum Run Length", BatchBkt, minRunLength, minrunlength),
    F(PosDouble, "Batch Size", BatchBkt, batchSize, batchsize),
    F(PosDouble, "Setup", BatchBkt, setup, setup),
    F(Integer, "Last Run", BatchBkt, lastRun, lastRun),
    F(Integer, "Last Batches", BatchBkt, lastBatches, lastBatches),
    F(PosDouble, "Baseline", BatchBkt, baseline, baseline),
    DELTA(),
};

// One bucket carries a storage, a demand and a supply side, kept apart by prefixes in both label
// and tag. The exception is Supply Opportunity, which uses the plain tag opportunity while the
// demand side has demandopportunity. The list has no Baseline and no Delta.
constinit FieldDesc kStockBktRows[] = {
    F(PosDouble, "Storage:", StockBkt, storage, storage),
    F(PosDouble, "Stor. Cost", StockBkt, storCost, storagecost),
    F(PosDouble, "Stor. Cost in Currency", StockBkt, storCostInCurrency, storagecostincurrency),
    F(PosDouble, "Stor. Min", StockBkt, storMin, storagemin),
    F(PosDouble, "Maximum Storage", StockBkt, maximumStorage, storagemax),
    F(PosDouble, "Dem. Satisfied:", StockBkt, demSatisfied, demandamount),
    F(YesNo, "Dem. Fix", StockBkt, demFix, demandfixed),
    CG(FuncDouble, "Dem. +O -U", demandoverunder, GetStockBktDemandOverUnder),
    RO(Double, "Demand Opportunity", StockBkt, demandOpportunity, demandopportunity),
    F(PosDouble, "Minimum Demand", StockBkt, minimumDemand, demandmin),
    F(PosDouble, "Maximum Demand", StockBkt, maximumDemand, demandmax),
    F(Double, "Dem. Cost", StockBkt, demCost, demandcost),
    F(Double, "Dem. Revenue", StockBkt, demRevenue, demandrevenue),
    F(Double, "Dem. Cost in Currency", StockBkt, demCostInCurrency, demandcostincurrency),
    F(Double, "Dem. Revenue in Currency", StockBkt, demRevenueInCurrency, demandrevenueincurrency),
    F(PosDouble, "Dem. Under Cost", StockBkt, demUnderCost, demandundercost),
    F(PosDouble, "Dem. Over Cost", StockBkt, demOverCost, demandovercost),
    F(PosDouble, "Sup. Used:", StockBkt, supUsed, supplyamount),
    F(YesNo, "Sup. Fix", StockBkt, supFix, supplyfixed),
    CG(FuncDouble, "Sup. +O -U", supplyoverunder, GetStockBktSupplyOverUnder),
    RO(Double, "Supply Opportunity", StockBkt, supplyOpportunity, opportunity),
    F(PosDouble, "Minimum Supply", StockBkt, minimumSupply, supplymin),
    F(PosDouble, "Maximum Supply", StockBkt, maximumSupply, supplymax),
    F(Double, "Sup. Cost", StockBkt, supCost, supplycost),
    F(Double, "Sup. Revenue", StockBkt, supRevenue, supplyrevenue),
    F(Double, "Sup. Cost in Currency", StockBkt, supCostInCurrency, supplycostincurrency),
    F(Double, "Sup. Revenue in Currency", StockBkt, supRevenueInCurrency, supplyrevenueincurrency),
    F(PosDouble, "Sup. Under Cost", StockBkt, supUnderCost, supplyundercost),
    F(PosDouble, "Sup. Over Cost", StockBkt, supOverCost, supplyovercost),
};

// The delay is a PosDouble, so it can hold a part of a period. Amount is stored but read-only,
// although the same tag marks an editable value in supply, demand and monitor buckets.
constinit FieldDesc kDelayBktRows[] = {
    F(PosDouble, "Periods to Delay", DelayBkt, periodsToDelay, periodstodelay),
    RO(PosDouble, "Amount:", DelayBkt, amount, amount),
    F(PosDouble, "Min", DelayBkt, min, min),
    F(PosDouble, "Inject", DelayBkt, inject, inject),
    CG(FuncDouble, "Quantity in Delay:", delayQuantity, GetDelayBktQuantityInDelay),
    F(YesNo, "Relaxed Constraint", DelayBkt, relaxedConstraint, relaxedconstraint),
};

// Min, Max and Cost carry the storage tags, not min, max and cost, which lets them line up with
// the storage rows of the supply, demand and stock buckets. Inject is Double here but PosDouble in
// a delay bucket.
constinit FieldDesc kStorageBktRows[] = {
    F(PosDouble, "Storage:", StorageBkt, storage, storage),
    CG(FuncDouble, "+O -U", overunder, GetStorageBktOverUnder),
    RO(Double, "Oppor.", StorageBkt, opportunity, opportunity),
    F(PosDouble, "Min", StorageBkt, min, storagemin),
    F(PosDouble, "Safety", StorageBkt, safety, safety),
    F(PosDouble, "Max", StorageBkt, max, storagemax),
    F(PosDouble, "Cost", StorageBkt, cost, storagecost),
    F(PosDouble, "Cost in Currency", StorageBkt, costInCurrency, storagecostincurrency),
    F(PosDouble, "Risk Adjusted Cost", StorageBkt, riskCost, riskCost),
    F(PosDouble, "Under Cost", StorageBkt, underCost, undercost),
    F(PosDouble, "Safety Cost", StorageBkt, safetyCost, safetycost),
    F(PosDouble, "Over Cost", StorageBkt, overCost, overcost),
    F(Double, "Inject", StorageBkt, inject, inject),
    F(PosDouble, "Baseline", StorageBkt, baseline, baseline),
    F(PosDouble, "Safety Stock 1", StorageBkt, safetyStock1, safety1),
    F(PosDouble, "Safety Stock 2", StorageBkt, safetyStock2, safety2),
    DELTA(),
    F(YesNo, "Relaxed Constraint", StorageBkt, relaxedConstraint, relaxedconstraint),
};

// Lists only what this class adds. Demand has the tag demandamount, which in a stock bucket marks
// the satisfied amount, and Satisfied has the tag amount; a tag has to be read together with its
// class.
constinit FieldDesc kStorageDemandBktRows[] = {
    F(Double, "Revenue", StorageDemandBkt, revenue, revenue),
    F(Double, "Revenue in Currency", StorageDemandBkt, revenueInCurrency, revenueincurrency),
    RO(PosDouble, "Backorder", StorageDemandBkt, backorder, backorder),
    F(PosDouble, "Satisfied", StorageDemandBkt, satisfied, amount),
    F(PosDouble, "Demand", StorageDemandBkt, demand, demandamount),
};

// The limits are given as cover and have tags of their own, mincover, safetycover and maxcover, so
// they are not mistaken for stored quantities. The cover reached is computed, while the storage is
// a member.
constinit FieldDesc kStorageCoverBktRows[] = {
    CG(FuncDouble, "Cover:", cover, GetStorageCoverBktCover),
    F(PosDouble, "Storage:", StorageCoverBkt, storage, storage),
    CG(FuncDouble, "+O -U", overunder, GetStorageCoverBktOverUnder),
    RO(Double, "Oppor.", StorageCoverBkt, opportunity, opportunity),
    F(PosDouble, "Min Cover", StorageCoverBkt, minCover, mincover),
    F(PosDouble, "Safety Cover", StorageCoverBkt, safetyCover, safetycover),
    F(PosDouble, "Max Cover", StorageCoverBkt, maxCover, maxcover),
    F(PosDouble, "Cost", StorageCoverBkt, cost, storagecost),
    F(PosDouble, "Cost in Currency", StorageCoverBkt, costInCurrency, storagecostincurrency),
    F(PosDouble, "Risk Adjusted Cost", StorageCoverBkt, riskCost, riskCost),
    F(PosDouble, "Under Cost", StorageCoverBkt, underCost, undercost),
    F(PosDouble, "Safety Cost", StorageCoverBkt, safetyCost, safetycost),
    F(PosDouble, "Over Cost", StorageCoverBkt, overCost, overcost),
    F(Double, "Inject", StorageCoverBkt, inject, inject),
    RO(PosDouble, "Backorder", StorageCoverBkt, backorder, backorder),
    F(PosDouble, "Demand", StorageCoverBkt, demand, demandamount),
    F(PosDouble, "Baseline", StorageCoverBkt, baseline, baseline),
    F(PosDouble, "Safety Cover 1", StorageCoverBkt, safetyCover1, safetycover1),
    F(PosDouble, "Safety Cover 2", StorageCoverBkt, safetyCover2, safetycover2),
    DELTA(),
    F(YesNo, "Relaxed Constraint", StorageCoverBkt, relaxedConstraint, relaxedconstraint),
};

// Total Cover keeps the tag cover of the plain cover bucket and Local Cover gets a new one. The
// upper limit is a single member whose meaning depends on maxInCover, so it uses the neutral tag
// max in place of maxcover, and the flag has to be read along with it.
constinit FieldDesc kStorageCoverLocalBktRows[] = {
    F(PosDouble, "Storage:", StorageCoverLocalBkt, storage, storage),
    CG(FuncDouble, "+O -U", overunder, GetStorageCoverLocalBktOverUnder),
    CG(FuncDouble, "Local Cover:", localCover, GetStorageCoverLocalBktLocalCover),
    CG(FuncDouble, "Total Cover:", cover, GetStorageCoverLocalBktTotalCover),
    F(PosDouble, "Min Cover", StorageCoverLocalBkt, minCover, mincover),
    F(PosDouble, "Safety Cover", StorageCoverLocalBkt, safetyCover, safetycover),
    F(YesNo, "Max expressed as Cover", StorageCoverLocalBkt, maxInCover, maxInCover),
    F(PosDouble, "Max", StorageCoverLocalBkt, max, max),
    F(PosDouble, "Cost", StorageCoverLocalBkt, cost, storagecost),
    F(PosDouble, "Cost in Currency", StorageCoverLocalBkt, costInCurrency, storagecostincurrency),
    F(PosDouble, "Risk Adjusted Cost", StorageCoverLocalBkt, riskCost, riskCost),
    F(PosDouble, "Under Cost", StorageCoverLocalBkt, underCost, undercost),
    F(PosDouble, "Safety Cost", StorageCoverLocalBkt, safetyCost, safetycost),
    F(PosDouble, "Over Cost", StorageCoverLocalBkt, overCost, overcost),
    F(Double, "Inject", StorageCoverLocalBkt, inject, inject),
    RO(PosDouble, "Backorder", StorageCoverLocalBkt, backorder, backorder),
    F(PosDouble, "Demand", StorageCoverLocalBkt, demand, demandamount),
    F(PosDouble, "Baseline", StorageCoverLocalBkt, baseline, baseline),
    F(PosDouble, "Safety Cover 1", StorageCoverLocalBkt, safetyCover1, safetycover1),
    F(PosDouble, "Safety Cover 2", StorageCoverLocalBkt, safetyCover2, safetycover2),
    DELTA(),
    F(YesNo, "Relaxed Constraint", StorageCoverLocalBkt, relaxedConstraint, relaxedconstraint),
};

// The limit is stored and editable; the number of used outputs is computed, so it cannot be set
// through a field.
constinit FieldDesc kLimiterBktRows[] = {
    F(PosDouble, "Max Outputs", LimiterBkt, maxOutputs, maxoutputs),
    CG(FuncDouble, "Used Outputs:", usedoutputs, GetLimiterBktUsedOutputs),
};

// The aggregated flow has the tag flow, unlike the machine bucket's Used, which has amount.
// Utilisation and availability share labels and tags with the machine rows but need their own
// getters.
constinit FieldDesc kControllerBktRows[] = {
    F(Double, "Aggregated Flow", ControllerBkt, aggregatedFlow, flow),
    CG(FuncDouble, "% Util", percentageutilization, GetControllerBktUtil),
    CG(FuncDouble, "Avail.", available, GetControllerBktAvail),
    F(YesNo, "Fix", ControllerBkt, fix, fixed),
    F(YesNo, "Relaxed Constraint", ControllerBkt, relaxedConstraint, relaxedconstraint),
    CG(FuncDouble, "+O -U", overunder, GetControllerBktOverUnder),
    RO(Double, "Oppor.", ControllerBkt, opportunity, opportunity),
    F(PosDouble, "Min", ControllerBkt, min, min),
    F(PosDouble, "Max", ControllerBkt, max, max),
    F(Double, "Cost", ControllerBkt, cost, cost),
    F(Double, "Cost in Currency", ControllerBkt, costInCurrency, costincurrency),
    F(Double, "Revenue", ControllerBkt, revenue, revenue),
    F(Double, "Revenue in Currency", ControllerBkt, revenueInCurrency, revenueincurrency),
    F(Double, "Risk Adjusted Cost", ControllerBkt, riskCost, riskCost),
    F(PosDouble, "Under Cost", ControllerBkt, underCost, undercost),
    F(PosDouble, "Over Cost", ControllerBkt, overCost, overcost),
    F(PosDouble, "Periods to Delay", ControllerBkt, periodsToDelay, periodstodelay),
    F(PosDouble, "Baseline", ControllerBkt, baseline, baseline),
    DELTA(),
};

// MachineBkt, CrewBkt and ToolBkt share one record layout and one row list.
constinit FieldDesc kMachineBktRows[] = {
    F(PosDouble, "Used:", MachineBkt, used, amount),
    CG(FuncDouble, "% Util", percentageutilization, GetMachineBktUtil),
    CG(FuncDouble, "Avail.", available, GetMachineBktAvail),
    CG(FuncDouble, "Setup", setup, GetMachineBktSetup),
    F(YesNo, "Fix", MachineBkt, fix, fixed),
    F(YesNo, "Relaxed Constraint", MachineBkt, relaxedConstraint, relaxedconstraint),
    CG(FuncDouble, "+O -U", overunder, GetMachineBktOverUnder),
    RO(Double, "Oppor.", MachineBkt, opportunity, opportunity),
    F(PosDouble, "Min", MachineBkt, min, min),
    F(PosDouble, "Max", MachineBkt, max, max),
    F(Double, "Cost", MachineBkt, cost, cost),
    F(Double, "Cost in Currency", MachineBkt, costInCurrency, costincurrency),
    F(Double, "Revenue", MachineBkt, revenue, revenue),
    F(Double, "Revenue in Currency", MachineBkt, revenueInCurrency, revenueincurrency),
    F(Double, "Risk Adjusted Cost", MachineBkt, riskCost, riskCost),
    F(PosDouble, "Under Cost", MachineBkt, underCost, undercost),
    F(PosDouble, "Over Cost", MachineBkt, overCost, overcost),
    F(PosDouble, "Baseline", MachineBkt, baseline, baseline),
    DELTA(),
};

// Only the rows about change from one period to the next. MachineDelta itself has no rows of its
// own, so this bucket table is all that the type adds.
constinit FieldDesc kMachineDeltaBktRows[] = {
    F(PosDouble, "Max Up Change", MachineDeltaBkt, maxUpChange, maxupchange),
    F(PosDouble, "Max Down Change", MachineDeltaBkt, maxDownChange, maxdownchange),
    F(PosDouble, "Change Threshold", MachineDeltaBkt, changeThreshold, changethresh),
    F(PosDouble, "Change Cost", MachineDeltaBkt, changeCost, changecost),
    F(Integer, "Last Threshold", MachineDeltaBkt, lastThreshold, lastThresh),
};

// Nearly the machine list without utilisation, availability and setup. Opportunity stands before
// +O -U here, so the two lists cannot be matched by row number.
constinit FieldDesc kMonitorBktRows[] = {
    F(PosDouble, "Amount:", MonitorBkt, amount, amount),
    F(YesNo, "Fix", MonitorBkt, fix, fixed),
    F(YesNo, "Relaxed Constraint", MonitorBkt, relaxedConstraint, relaxedconstraint),
    RO(Double, "Oppor.", MonitorBkt, opportunity, opportunity),
    CG(FuncDouble, "+O -U", overunder, GetMonitorBktOverUnder),
    F(PosDouble, "Min", MonitorBkt, min, min),
    F(PosDouble, "Max", MonitorBkt, max, max),
    F(Double, "Cost", MonitorBkt, cost, cost),
    F(Double, "Cost in Currency", MonitorBkt, costInCurrency, costincurrency),
    F(Double, "Revenue", MonitorBkt, revenue, revenue),
    F(Double, "Revenue in Currency", MonitorBkt, revenueInCurrency, revenueincurrency),
    F(Double, "Risk Adjusted Cost", MonitorBkt, riskCost, riskCost),
    F(PosDouble, "Under Cost", MonitorBkt, underCost, undercost),
    F(PosDouble, "Over Cost", MonitorBkt, overCost, overcost),
    F(PosDouble, "Baseline", MonitorBkt, baseline, baseline),
    DELTA(),
};

// Open is the file's only YesNoIgnore row: 0 shows "No", 1 shows "Yes" and 2 shows the blank, for
// a status left undecided. Last Source is a stored text and goes under the tag node, not under a
// source tag.
constinit FieldDesc kBlockBktRows[] = {
    F(Double, "Fixed Cost", BlockBkt, fixedCost, fixedCost),
    F(Double, "Fixed Cost in Currency", BlockBkt, fixedCostInCurrency, fixedCostincurrency),
    F(YesNoIgnore, "Open:", BlockBkt, open, operational),
    F(YesNo, "Open Status Frozen", BlockBkt, openStatusFrozen, capManFixed),
    F(YesNo, "Single Src", BlockBkt, singleSrc, singlesource),
    F(YesNo, "Src Can Change", BlockBkt, srcCanChange, sourcingChange),
    F(String, "Last Source", BlockBkt, lastSource, node),
};

// The outgoing flow is read-only and shares the tag flow with the separator's incoming flow. Total
// Parts is passed through FA because its access is FieldAccessCarried, neither plainly editable
// nor read-only.
constinit FieldDesc kBlenderBktRows[] = {
    RO(PosDouble, "Out Flow:", BlenderBkt, outFlow, flow),
    FA(PosDouble, "Total Parts", BlenderBkt, totalParts, totalParts, FieldAccessCarried),
    F(PosDouble, "Baseline", BlenderBkt, baseline, baseline),
    DELTA(),
    F(YesNo, "Relaxed Constraint", BlenderBkt, relaxedConstraint, relaxedconstraint),
};

// Mirrors the blender bucket with its own record. The offsets are taken from SeparatorBkt, so the
// two layouts may differ, unlike those of the link buckets, which share one list.
constinit FieldDesc kSeparatorBktRows[] = {
    RO(PosDouble, "In Flow:", SeparatorBkt, inFlow, flow),
    FA(PosDouble, "Total Parts", SeparatorBkt, totalParts, totalParts, FieldAccessCarried),
    F(PosDouble, "Baseline", SeparatorBkt, baseline, baseline),
    DELTA(),
    F(YesNo, "Relaxed Constraint", SeparatorBkt, relaxedConstraint, relaxedconstraint),
};

// ---- Attach links and their buckets.

constinit FieldDesc kAttachLinkRows[] = {CG(FuncString, "Commodity", commodity, GetAttachLinkCommodity)};

// The unit of a process link is never read or written under a tag.
constinit FieldDesc kPALinkRows[] = {ListRow("Unit of Measure", AT(PALink, uom), Tag_NULL, UomChoiceLabels, 2)};

// The rate goes under the tag quantity. The single row belongs to the bucket, so the rate can
// differ from period to period.
constinit FieldDesc kPALinkBktRows[] = {F(Double, "Quantity Rate", PALinkBkt, quantityRate, quantity)};

// The buckets of the Blender and Separator links (34, 38) share one layout and one row list.
constinit FieldDesc kLinkPartsBktRows[] = {
    CG(FuncDouble, "Commodity Parts", actualParts, GetBlenderLinkBktCommodityParts),
    RO(PosDouble, "Commodity Flow", BlenderLinkBkt, commodityFlow, actualFlow),
    F(PosDouble, "Commodity Min Parts", BlenderLinkBkt, minParts, minParts),
    F(PosDouble, "Commodity Max Parts", BlenderLinkBkt, maxParts, maxParts),
    CG(FuncDouble, "+O -U", overunder, GetBlenderLinkBktOverUnder),
    F(PosDouble, "Under Cost", BlenderLinkBkt, underCost, undercost),
    F(PosDouble, "Over Cost", BlenderLinkBkt, overCost, overcost),
};

// ---- Periods, the root and the smaller classes.

constinit FieldDesc kPeriodRows[] = {
    F(String, "Name", Period, name, name),
    F(Boolean, "ignore", Period, ignore, ignore),
    FA(PosInteger, "target Open", Period, targetOpen, targetOpen, FieldAccessCarried),
    FA(PosInteger, "target Close", Period, targetClose, targetClose, FieldAccessCarried),
    FA(PosInteger, "JulianStartDate", Period, julianStartDate, julianStartDate, FieldAccessCarried),
    FA(PosInteger, "JulianEndDate", Period, julianEndDate, julianEndDate, FieldAccessCarried),
};

// The solver settings rows shared by the root and SolveCfg, from "minRunTuneStopThreshold" to "UseIISFinder".
#define SOLVE_SETTINGS_ROWS(REC, S)                                                                               \
    RO(Double, "minRunTuneStopThreshold", REC, S.minRunTuneStopThreshold, minRunTuneStopThreshold),              \
    RO(Double, "BatchTuneStopThreshold", REC, S.batchTuneStopThreshold, batchTuneStopThreshold),                 \
    RO(PosInteger, "MinRunLenTuneTries", REC, S.minRunLenTuneTries, minRunTuneTries),                            \
    RO(PosInteger, "BatchSizeTuneTries", REC, S.batchSizeTuneTries, batchTuneTries)
// S is the path to the settings inside the record, solve in Root and settings in SolveCfg. The
// KOfNMode row of the root thus gets the offset of Root's solve.kOfNMode. This group is separate
// from SOLVE_SETTINGS_ROWS because the root lists many other rows between the two.
#define SOLVE_MODE_ROWS(REC, S)                                                                                   \
    RO(PosInteger, "KOfNMode", REC, S.kOfNMode, capManMode), RO(PosInteger, "Target", REC, S.target, target),    \
    RO(PosInteger, "SingleSourceMode", REC, S.singleSourceMode, singleSourceMode),                               \
    RO(PosInteger, "SingleSourcePeriods", REC, S.singleSourcePeriods, singleSourcePeriods),                      \
    RO(PosInteger, "SingleSourceRVResolveFrequency", REC, S.singleSourceRVResolveFrequency, singleSourceRVFreq), \
    RO(Double, "SingleSourceBBUpperBound", REC, S.singleSourceBBUpperBound, singleSourceBBUBound),               \
    RO(PosInteger, "SingleSourceBBMode", REC, S.singleSourceBBMode, singleSourceBBMode),                         \
    RO(Double, "SingleSourceBBPerc", REC, S.singleSourceBBPerc, singleSourceBBPerc),                             \
    RO(Double, "SingleSourceBBAbsl", REC, S.singleSourceBBAbsl, singleSourceBBAbsl),                             \
    RO(PosInteger, "LimiterMode", REC, S.limiterMode, limiterMode),                                              \
    RO(PosInteger, "LimiterPeriods", REC, S.limiterPeriods, limiterPeriods),                                     \
    RO(PosInteger, "LimiterAlgorithm", REC, S.limiterAlgorithm, limiterAlgorithm),                               \
    RO(PosInteger, "LimiterResolveFrequency", REC, S.limiterResolveFrequency, limiterResolveFrequency),          \
    RO(PosInteger, "MinRunLenMode", REC, S.minRunLenMode, minRunLenMode),                                        \
    RO(PosInteger, "MinRunLenPeriods", REC, S.minRunLenPeriods, minRunLenPeriods),                               \
    RO(PosInteger, "MinRunLenAlgorithm", REC, S.minRunLenAlgorithm, minRunLenAlgorithm),                         \
    RO(PosInteger, "MinRunLenResolveFrequency", REC, S.minRunLenResolveFrequency, minRunLenResolveFrequency),    \
    RO(PosInteger, "BatchMode", REC, S.batchMode, batchSizeMode),                                                \
    RO(PosInteger, "BatchPeriods", REC, S.batchPeriods, batchSizePeriods),                                       \
    RO(PosInteger, "BatchResolveFrequency", REC, S.batchResolveFrequency, batchSizeResolveFrequency),            \
    RO(PosInteger, "LoadSmoothMode", REC, S.loadSmoothMode, loadSmoothMode),                                     \
    RO(Boolean, "UseIISFinder", REC, S.useIISFinder, useIISFinder)

// Costs, solution statistics and solver parameters are RO, so they can be shown but not edited as
// fields. The F rows are the map file, the plan names and id, the publishing and display flags,
// the storage node type, the date format, ReportBy and the base currency. Several settings lie in
// the nested solve record, and AT resolves such a path to one offset from the start of Root.
constinit FieldDesc kRootRows[] = {
    RO(Double, "Total Cost", Root, totalCost, mincost),
    RO(Double, "Penalty Cost", Root, penaltyCost, penaltycost),
    RO(Double, "Real Cost", Root, realCost, realcost),
    RO(Double, "Last Total Cost", Root, lastTotalCost, lastmincost),
    RO(Double, "Last Penalty Cost", Root, lastPenaltyCost, lastpenaltycost),
    RO(Double, "Last Real Cost", Root, lastRealCost, lastrealcost),
    RO(Double, "arcCost", Root, arcCost, drarccost),
    RO(Double, "arcPenalty", Root, arcPenalty, drarcpenalty),
    RO(Double, "batchCost", Root, batchCost, drbatchcost),
    RO(Double, "batchPenalty", Root, batchPenalty, drbatchpenalty),
    RO(Double, "blenderCost", Root, blenderCost, drblendercost),
    RO(Double, "blenderPenalty", Root, blenderPenalty, drblenderpenalty),
    RO(Double, "controllerCost", Root, controllerCost, drcontrollercost),
    RO(Double, "controllerPenalty", Root, controllerPenalty, drcontrollerpenalty),
    RO(Double, "controllerSingleCost", Root, controllerSingleCost, drcontrollersinglecost),
    RO(Double, "controllerSinglePenalty", Root, controllerSinglePenalty, drcontrollersinglepenalty),
    RO(Double, "delayCost", Root, delayCost, drdelaycost),
    RO(Double, "delayPenalty", Root, delayPenalty, drdelaypenalty),
    RO(Double, "demandCost", Root, demandCost, drdemandcost),
    RO(Double, "demandPenalty", Root, demandPenalty, drdemandpenalty),
    RO(Double, "facilityCostFixed", Root, facilityCostFixed, drfacilitycostfixed),
    RO(Double, "facilityCostStartupShutdown", Root, facilityCostStartupShutdown, drfacilitycoststartupshutdown),
    RO(Double, "limiterCost", Root, limiterCost, drlimitercost),
    RO(Double, "limiterPenalty", Root, limiterPenalty, drlimiterpenalty),
    RO(Double, "machineCost", Root, machineCost, drmachinecost),
    RO(Double, "machinePenalty", Root, machinePenalty, drmachinepenalty),
    RO(Double, "machineDeltaCost", Root, machineDeltaCost, drmachinedeltacost),
    RO(Double, "machineDeltaPenalty", Root, machineDeltaPenalty, drmachinedeltapenalty),
    RO(Double, "crewCost", Root, crewCost, drcrewcost),
    RO(Double, "crewPenalty", Root, crewPenalty, drcrewpenalty),
    RO(Double, "toolCost", Root, toolCost, drtoolcost),
    RO(Double, "toolPenalty", Root, toolPenalty, drtoolpenalty),
    RO(Double, "monitorCost", Root, monitorCost, drmonitorcost),
    RO(Double, "monitorPenalty", Root, monitorPenalty, drmonitorpenalty),
    RO(Double, "processCost", Root, processCost, drprocesscost),
    RO(Double, "processPenalty", Root, processPenalty, drprocesspenalty),
    RO(Double, "promotionCost", Root, promotionCost, drpromotioncost),
    RO(Double, "promotionPenalty", Root, promotionPenalty, drpromotionpenalty),
    RO(Double, "replicationCost", Root, replicationCost, drreplicationcost),
    RO(Double, "replicationPenalty", Root, replicationPenalty, drreplicationpenalty),
    RO(Double, "separatorCost", Root, separatorCost, drseparatorcost),
    RO(Double, "separatorPenalty", Root, separatorPenalty, drseparatorpenalty),
    RO(Double, "stockCost", Root, stockCost, drstockcost),
    RO(Double, "stockPenalty", Root, stockPenalty, drstockpenalty),
    RO(Double, "storageCost", Root, storageCost, drstoragecost),
    RO(Double, "storagePenalty", Root, storagePenalty, drstoragepenalty),
    RO(Double, "storageCoverCost", Root, storageCoverCost, drstoragecovercost),
    RO(Double, "storageCoverPenalty", Root, storageCoverPenalty, drstoragecoverpenalty),
    RO(Double, "storageCoverLocalCost", Root, storageCoverLocalCost, drstoragecoverlocalcost),
    RO(Double, "storageCoverLocalPenalty", Root, storageCoverLocalPenalty, drstoragecoverlocalpenalty),
    RO(Double, "storageDemandCost", Root, storageDemandCost, drstoragedemandcost),
    RO(Double, "storageDemandPenalty", Root, storageDemandPenalty, drstoragedemandpenalty),
    RO(Double, "supplyCost", Root, supplyCost, drsupplycost),
    RO(Double, "supplyPenalty", Root, supplyPenalty, drsupplypenalty),
    RO(Double, "workingCost", Root, workingCost, drworkingcost),
    RO(Double, "workingPenalty", Root, workingPenalty, drworkingpenalty),
    RO(Double, "blalinkCost", Root, blalinkCost, drblalinkcost),
    RO(Double, "blalinkPenalty", Root, blalinkPenalty, drblalinkpenalty),
    RO(Double, "sepalinkCost", Root, sepalinkCost, drsepalinkcost),
    RO(Double, "sepalinkPenalty", Root, sepalinkPenalty, drsepalinkpenalty),
    RO(Double, "Max Bound Infeasibility", Root, maxBoundInfeasibility, maxboundinfeasibility),
    RO(Double, "Max Scaled Bound Infeasibility", Root, maxScaledBoundInfeasibility, maxscaledboundinfeasibility),
    RO(Double, "Max Reduced-Cost Infeasibility", Root, maxReducedCostInfeasibility, maxreducedcostinfeasibility),
    RO(Double, "Max Scaled Reduced-Cost Infeasibility", Root, maxScaledReducedCostInfeasibility,
       maxscaledreducedcostinfeasibility),
    RO(Double, "Max Primal Residual", Root, maxPrimalResidual, maxprimalresidual),
    RO(Double, "Max Scaled Primal Residual", Root, maxScaledPrimalResidual, maxscaledprimalresidual),
    RO(Double, "Max Dual Residual", Root, maxDualResidual, maxdualresidual),
    RO(Double, "Max Scaled Dual Residual", Root, maxScaledDualResidual, maxscaleddualresidual),
    RO(Double, "Max X", Root, maxX, maxx),
    RO(Double, "Max Scaled X", Root, maxScaledX, maxscaledx),
    RO(Double, "Max Slack", Root, maxSlack, maxslack),
    RO(Double, "Max Scaled Slack", Root, maxScaledSlack, maxscaledslack),
    RO(Double, "Max Pi", Root, maxPi, maxpi),
    RO(Double, "Max Scaled Pi", Root, maxScaledPi, maxscaledpi),
    RO(Double, "Max Reduced-Cost", Root, maxReducedCost, maxreducedcost),
    RO(Double, "Max Scaled Reduced-Cost", Root, maxScaledReducedCost, maxscaledreducedcost),
    RO(Double, "Kappa", Root, kappa, kappa),
    RO(Double, "Kappa Stable", Root, kappaStable, mipKappaStable),
    RO(Double, "Kappa Suspicious", Root, kappaSuspicious, mipKappaSuspicious),
    RO(Double, "Kappa Unstable", Root, kappaUnstable, mipKappaUnstable),
    RO(Double, "Kappa Ill-Posed", Root, kappaIllPosed, mipKappaIllposed),
    RO(Double, "Kappa Max", Root, kappaMax, mipKappaMax),
    RO(Double, "Kappa Attention", Root, kappaAttention, mipKappaAttention),
    RO(Double, "Solution Time", Root, solutionTime, solutiontime),
    RO(Double, "Zero Cutoff", Root, zeroCutoff, zerocutoff),
    RO(Integer, "solve_res_upd_freq", Root, solveResUpdFreq, SolveResUpdateFreq),
    RO(String, "Last Solved", Root, lastSolved, lastSolved),
    RO(String, "Demand Series", Root, demandSeries, demandSeries),
    RO(String, "Safety Stock Series", Root, safetyStockSeries, safetyStockSeries),
    RO(String, "Solved Scenario", Root, solvedScenario, solvedScenario),
    RO(PosInteger, "Variables", Root, variables, numvariables),
    RO(PosInteger, "Constraints", Root, constraints, numconstraints),
    RO(PosInteger, "Non-Zero Coefs", Root, nonZeroCoefs, numnonzerocoefs),
    RO(PosInteger, "RHS Non-Zero", Root, rhsNonZero, rhsnonzeros),
    RO(PosInteger, "RHS Identical-Zero", Root, rhsIdenticalZero, rhsidenticalzeros),
    RO(Double, "Min RHS Non-Zero", Root, minRhsNonZero, minrhsnonzeros),
    RO(Double, "Max RHS Non-Zero", Root, maxRhsNonZero, maxrhsnonzeros),
    RO(Double, "Min Linear Non-Zero Constraints", Root, minLinearNonZeroConstraints, minlinearnonzeroconstraints),
    RO(Double, "Max Linear Non-Zero Constraints", Root, maxLinearNonZeroConstraints, maxlinearnonzeroconstraints),
    RO(PosInteger, "Non-Zero Obective", Root, nonZeroObjective, nonzerosobjective),
    RO(Double, "Min Non-Zero Obective", Root, minNonZeroObjective, minnonzerosobjective),
    RO(Double, "Max Non-Zero Obective", Root, maxNonZeroObjective, maxnonzerosobjective),
    RO(Double, "Min Variables LB", Root, minVariablesLB, minvariableslb),
    RO(Double, "Max Variables UB", Root, maxVariablesUB, maxvariablesub),
    RO(PosInteger, "Precision", Root, precision, precision),
    RO(PosInteger, "CurrencyPrecision", Root, currencyPrecision, currencyprecision),
    RO(PosInteger, "Font Index", Root, fontIndex, fontIndex),
    RO(PosInteger, "XCorner", Root, xCorner, x),
    RO(PosInteger, "YCorner", Root, yCorner, y),
    RO(PosDouble, "Scale", Root, scale, scale),
    RO(PosDouble, "MapZoom", Root, mapZoom, mapZoom),
    RO(Double, "MapScrollX", Root, mapScrollX, mapScrollX),
    RO(Double, "MapScrollY", Root, mapScrollY, mapScrollY),
    RO(Double, "MapPanX", Root, mapPanX, mapPanX),
    RO(Double, "MapPanY", Root, mapPanY, mapPanY),
    F(String, "MapFile", Root, mapFile, mapFile),
    SOLVE_SETTINGS_ROWS(Root, solve),
    RO(Integer, "iteration_lim", Root, iterationLim, iterationLim),
    RO(Integer, "refac_freq", Root, refacFreq, refacRreq),
    RO(Double, "reduced_cost_tol", Root, reducedCostTol, reducedCostTol),
    RO(Double, "perturb_const", Root, perturbConst, perturbConst),
    RO(Double, "soln_time_lim", Root, solnTimeLim, solnTimeLim),
    RO(Integer, "perturb_ind", Root, perturbInd, perturbInd),
    RO(Integer, "pricing_alg_ind", Root, pricingAlgInd, pricingAlgInd),
    RO(Double, "upper_obj_lim", Root, upperObjLim, upperObjLim),
    RO(Double, "lower_obj_lim", Root, lowerObjLim, lowerObjLim),
    RO(Integer, "singularity_lim", Root, singularityLim, singularityLim),
    RO(Double, "feasibility_tol", Root, feasibilityTol, feasibilityTol),
    RO(Double, "markowitz_pivot_tol", Root, markowitzPivotTol, markowitzPivotTol),
    RO(Integer, "crash_alg_ind", Root, crashAlgInd, crashAlgInd),
    RO(Integer, "scale_alg_ind", Root, scaleAlgInd, scaleAlgInd),
    RO(Integer, "barrier_threads", Root, barrierThreads, barrierThreads),
    RO(Integer, "simplex_disp_lev", Root, simplexDispLev, simplexDispLev),
    RO(Integer, "network_ext_lev", Root, networkExtLev, networkExtLev),
    RO(Integer, "barrier_iter_lim", Root, barrierIterLim, barrierIterLim),
    RO(Double, "mip_tolerance", Root, mipTolerance, mipTolerance),
    RO(Integer, "mip_conserveMemory", Root, mipConserveMemory, mipConserveMemory),
    RO(Integer, "mip_emphasis", Root, mipEmphasis, mipEmphasis),
    RO(Integer, "mip_varSelection", Root, mipVarSelection, mipVarSelection),
    RO(Integer, "mip_kappaStats", Root, mipKappaStats, mipKappaStats),
    RO(Integer, "mip_inHeur", Root, mipInHeur, mipInHeur),
    RO(Integer, "mip_nodeFileInd", Root, mipNodeFileInd, mipNodeFileInd),
    RO(Double, "mip_treLim", Root, mipTreLim, mipTreeLim),
    RO(Double, "mip_infinity", Root, mipInfinity, mipInfinity),
    F(String, "DemandPlanName", Root, demandPlanName, demandPlanName),
    F(String, "SupplyPlanName", Root, supplyPlanName, supplyPlanName),
    F(String, "PlanId", Root, planId, planId),
    F(Boolean, "LocalPublish", Root, localPublish, localPublish),
    F(Boolean, "UpdatePerImport", Root, updatePerImport, updatePerImport),
    F(Boolean, "PublishDefinedUOM", Root, publishDefinedUOM, publishDefinedUOM),
    F(Boolean, "ShowProfit", Root, showProfit, showProfit),
    F(Boolean, "UseRACForRevenue", Root, useRACForRevenue, useRACForRevenue),
    F(Boolean, "skipVerification", Root, skipVerification, skipVerification),
    F(String, "StorageNodeType", Root, storageNodeType, storageNodeType),
    SOLVE_MODE_ROWS(Root, solve),
    RO(Boolean, "SolveMessageOn", Root, solve.solveMessageOn, solveMsgOn),
    F(String, "DateFormat", Root, dateFormat, dateFormat),
    F(Integer, "ReportBy", Root, solve.reportBy, reportBy),
    RO(Boolean, "CurrencyModel", Root, currencyModel, currencymodel),
    RO(Boolean, "RiskCostModel", Root, solve.riskCostModel, solveWithRiskCost),
    F(String, "BaseCurrency", Root, baseCurrency, baseCurrency),
    RO(Integer, "MapLegendXPosition", Root, mapLegendXPosition, mapx),
    RO(Integer, "MapLegendYPosition", Root, mapLegendYPosition, mapy),
    RO(Double, "MapLegendRed", Root, mapLegendRed, red),
    RO(Double, "MapLegendGreen", Root, mapLegendGreen, green),
    RO(Double, "MapLegendBlue", Root, mapLegendBlue, blue),
};

// Both targets are Integer, so the type allows a negative number. Their tags, CAMtarget and
// minCAMtarget, keep them apart from the tag target of the solver settings.
constinit FieldDesc kSetRows[] = {
    F(String, "Name", Set, name, name),
    F(Integer, "Target", Set, target, CAMtarget),
    F(Integer, "minTarget", Set, minTarget, minCAMtarget),
};

// Uses the same tags as the view rows of the root, but here the corner is editable and in the root
// it is not. A change to one of the two lists should be weighed against the other.
constinit FieldDesc kViewRows[] = {
    F(PosInteger, "XCorner", View, xCorner, x),
    F(PosInteger, "YCorner", View, yCorner, y),
    RO(PosDouble, "Scale", View, scale, scale),
    RO(PosDouble, "MapZoom", View, mapZoom, mapZoom),
    RO(Double, "MapScrollX", View, mapScrollX, mapScrollX),
    RO(Double, "MapScrollY", View, mapScrollY, mapScrollY),
    RO(Double, "MapPanX", View, mapPanX, mapPanX),
    RO(Double, "MapPanY", View, mapPanY, mapPanY),
    F(String, "MapFile", View, mapFile, mapFile),
    RO(Boolean, "IsViewInMapMode", View, isViewInMapMode, isViewInMapMode),
};

// The name is filed under defname and not under name, so it is not found together with the names
// of nodes, arcs and periods.
constinit FieldDesc kNodeFieldDefRows[] = {F(String, "", NodeFieldDef, name, defname)};

// The tags currencyName and currencyCode differ from currency, which marks the currency chosen on
// a node or an arc. The definition and the choice are therefore told apart by tag.
constinit FieldDesc kCurrencyRows[] = {
    F(String, "Name", Currency, name, currencyName),
    F(String, "Code", Currency, code, currencyCode),
};

// The rate sits in the bucket and not in the currency, so each period can have its own. The Double
// type does not by itself exclude 0 or a negative rate.
constinit FieldDesc kCurrencyBktRows[] = {F(Double, "Rate", CurrencyBkt, rate, conversionRate)};

// The multiple and the addition are two separate numbers, both editable and of either sign as far
// as the type goes. The name's tag, riskStrategyName, is distinct from riskStrategy, the choice
// made on a node or an arc.
constinit FieldDesc kRiskStrategyRows[] = {
    F(String, "Name", RiskStrategy, name, riskStrategyName),
    F(String, "Description", RiskStrategy, description, riskStrategyDescription),
    F(Double, "Risk Multiple", RiskStrategy, riskMultiple, riskStrategyMultiple),
    F(Double, "Risk Addition", RiskStrategy, riskAddition, riskStrategyAddition),
};

// Symbol and colour have the same labels and tags as the rows of a block, so a legend key and the
// blocks it explains describe their look in the same terms.
constinit FieldDesc kMapLegendKeyRows[] = {
    MapSymbolRow(AT(MapLegendKey, mapSymbol)),
    F(String, "Map Node Color", MapLegendKey, mapNodeColor, mapnodecolor),
    F(String, "Description", MapLegendKey, description, description),
};

// Puts the two shared groups next to each other, so a setting added to either macro reaches both
// the root and this class and needs a member in the settings record they use. ReportBy and
// RiskCostModel are written out because the root has other rows around them; SolveMessageOn is
// listed by the root alone.
constinit FieldDesc kSolveCfgRows[] = {
    SOLVE_SETTINGS_ROWS(SolveCfg, settings),
    SOLVE_MODE_ROWS(SolveCfg, settings),
    F(Integer, "ReportBy", SolveCfg, settings.reportBy, reportBy),
    RO(Boolean, "RiskCostModel", SolveCfg, settings.riskCostModel, solveWithRiskCost),
};

// Only the name is exposed, and it is read-only, so through its fields a match change can be shown
// but not altered.
constinit FieldDesc kMatchChangeRows[] = {RO(String, "Name", MatchChange, name, matchChangeName)};

// ---- Tables.

#define TABLE(name, rows) constinit FieldTable name = {rows, sizeof(rows) / sizeof((rows)[0])}

// Each table pairs a row array with its length, taken by sizeof, so a row added to an array is
// counted without further edits. The macro needs the array itself; given a pointer, the division
// would yield a wrong count.
TABLE(tCommodity, kCommodityRows);
TABLE(tNode, kNodeRows);
// The table of Node alone. Rows from parent classes are not merged at this level, so a node type's
// count here covers just its own rows.
TABLE(tBucket, kBucketRows);
TABLE(tArc, kArcRows);
TABLE(tArcBkt, kArcBktRows);
TABLE(tCommodityNode, kCommodityNodeRows);  // shared by the node types measured in a commodity
// Serves Limiter and Process, so a row added for one of them also appears on the other.
TABLE(tCategoryNode, kCategoryNodeRows);
// The cover and demand variants of storage point to empty tables in the map, so a row meant for
// all storage nodes goes here.
TABLE(tStorage, kStorageRows);
TABLE(tBatch, kBatchRows);
TABLE(tController, kControllerRows);
TABLE(tBlender, kBlenderRows);
TABLE(tSeparator, kSeparatorRows);
TABLE(tBlock, kBlockRows);
TABLE(tSupplyBkt, kSupplyBktRows);
TABLE(tDemandBkt, kDemandBktRows);
TABLE(tPromotionBkt, kPromotionBktRows);
// Entered twice in the map, for the working and the replicator bucket. A field for just one of
// them needs a table of its own.
TABLE(tFlowBkt, kFlowBktRows);
TABLE(tBatchBkt, kBatchBktRows);
TABLE(tStockBkt, kStockBktRows);
TABLE(tDelayBkt, kDelayBktRows);
TABLE(tStorageBkt, kStorageBktRows);
TABLE(tStorageDemandBkt, kStorageDemandBktRows);
TABLE(tStorageCoverBkt, kStorageCoverBktRows);
TABLE(tStorageCoverLocalBkt, kStorageCoverLocalBktRows);
TABLE(tLimiterBkt, kLimiterBktRows);
TABLE(tControllerBkt, kControllerBktRows);
// Entered for the machine, crew and tool buckets. The offsets come from MachineBkt, so the other
// two records must keep exactly that layout; the width check looks at MachineBkt alone and would
// not notice a difference.
TABLE(tMachineBkt, kMachineBktRows);
TABLE(tMachineDeltaBkt, kMachineDeltaBktRows);
TABLE(tMonitorBkt, kMonitorBktRows);
// Block buckets list no amount, minimum or maximum, so code that expects the tag amount in each
// bucket type finds nothing here.
TABLE(tBlockBkt, kBlockBktRows);
TABLE(tBlenderBkt, kBlenderBktRows);
TABLE(tSeparatorBkt, kSeparatorBktRows);
TABLE(tAttachLink, kAttachLinkRows);
TABLE(tPALink, kPALinkRows);
TABLE(tPALinkBkt, kPALinkBktRows);
// Entered for both link buckets with offsets from BlenderLinkBkt, so the separator's link bucket
// must keep the same layout. Its two getters are likewise called for either class.
TABLE(tLinkPartsBkt, kLinkPartsBktRows);
TABLE(tPeriod, kPeriodRows);
// By far the longest table. Its stored rows are all plain offsets into one Root object, so it
// needs no owner or period to be read.
TABLE(tRoot, kRootRows);
TABLE(tSet, kSetRows);
TABLE(tView, kViewRows);
TABLE(tNodeFieldDef, kNodeFieldDefRows);
TABLE(tCurrency, kCurrencyRows);
TABLE(tCurrencyBkt, kCurrencyBktRows);
TABLE(tRiskStrategy, kRiskStrategyRows);
TABLE(tMapLegendKey, kMapLegendKeyRows);
// Largely the same rows as in the root, but built a second time with offsets into SolveCfg; a
// position from one table must not be used with an object of the other class.
TABLE(tSolveCfg, kSolveCfgRows);
TABLE(tMatchChange, kMatchChangeRows);
// The classes whose entry holds no rows of their own (they list their parents' rows only).
constinit FieldTable tEmpty[7] = {};

}  // namespace

// Ties each class id to its table. Seven classes without rows point to separate tEmpty entries,
// numbered 0 to 6, so one more such class needs a larger array as well as a new row here. Several
// classes may share a table, as Crew and Tool do with Machine. The closing row has ClassCount and
// a null table, so a loop can stop at either and must not read rows from it.
const FieldClassEntry FieldClassMap[] = {
    {ClassCommodity, &tCommodity},
    {ClassNode, &tNode},
    {ClassBucket, &tBucket},
    {ClassArc, &tArc},
    {ClassArcBkt, &tArcBkt},
    {ClassSupply, &tCommodityNode},
    {ClassSupplyBkt, &tSupplyBkt},
    {ClassDemand, &tCommodityNode},
    {ClassDemandBkt, &tDemandBkt},
    {ClassPromotion, &tCommodityNode},
    {ClassPromotionBkt, &tPromotionBkt},
    {ClassWorking, &tCommodityNode},
    {ClassWorkingBkt, &tFlowBkt},
    {ClassReplicator, &tCommodityNode},
    {ClassReplicatorBkt, &tFlowBkt},
    {ClassBatch, &tBatch},
    {ClassBatchBkt, &tBatchBkt},
    {ClassStock, &tCommodityNode},
    {ClassStockBkt, &tStockBkt},
    {ClassDelay, &tCommodityNode},
    {ClassDelayBkt, &tDelayBkt},
    {ClassStorage, &tStorage},
    {ClassStorageBkt, &tStorageBkt},
    {ClassStorageDemand, &tEmpty[0]},
    {ClassStorageDemandBkt, &tStorageDemandBkt},
    {ClassStorageCover, &tEmpty[1]},
    {ClassStorageCoverBkt, &tStorageCoverBkt},
    {ClassStorageCoverLocal, &tEmpty[2]},
    {ClassStorageCoverLocalBkt, &tStorageCoverLocalBkt},
    {ClassLimiter, &tCategoryNode},
    {ClassLimiterBkt, &tLimiterBkt},
    {ClassController, &tController},
    {ClassControllerBkt, &tControllerBkt},
    {ClassControllerSingle, &tEmpty[3]},
    {ClassMachine, &tCommodityNode},
    {ClassMachineBkt, &tMachineBkt},
    {ClassMachineDelta, &tEmpty[4]},
    {ClassMachineDeltaBkt, &tMachineDeltaBkt},
    {ClassCrew, &tCommodityNode},
    {ClassCrewBkt, &tMachineBkt},
    {ClassTool, &tCommodityNode},
    {ClassToolBkt, &tMachineBkt},
    {ClassMonitor, &tCommodityNode},
    {ClassMonitorBkt, &tMonitorBkt},
    {ClassBlock, &tBlock},
    {ClassBlockBkt, &tBlockBkt},
    {ClassProcess, &tCategoryNode},
    {ClassProcessBkt, &tEmpty[5]},
    {ClassBlender, &tBlender},
    {ClassBlenderBkt, &tBlenderBkt},
    {ClassSeparator, &tSeparator},
    {ClassSeparatorBkt, &tSeparatorBkt},
    {ClassAttachLink, &tAttachLink},
    {ClassPALink, &tPALink},
    {ClassPALinkBkt, &tPALinkBkt},
    {ClassBlenderLinkBkt, &tLinkPartsBkt},
    {ClassSeparatorLinkBkt, &tLinkPartsBkt},
    {ClassPeriod, &tPeriod},
    {ClassPSkeleton, &tEmpty[6]},
    {ClassRoot, &tRoot},
    {ClassSet, &tSet},
    {ClassView, &tView},
    {ClassNodeFieldDef, &tNodeFieldDef},
    {ClassCurrency, &tCurrency},
    {ClassCurrencyBkt, &tCurrencyBkt},
    {ClassRiskStrategy, &tRiskStrategy},
    {ClassMapLegendKey, &tMapLegendKey},
    {ClassSolveCfg, &tSolveCfg},
    {ClassMatchChange, &tMatchChange},
    {ClassCount, nullptr},
};
// Only the number of entries is checked: 69 classes and the end row make 70. A class that is added
// or dropped needs FieldClassMapRows changed too, while a class entered twice in place of another
// would pass unnoticed.
static_assert(sizeof(FieldClassMap) / sizeof(FieldClassMap[0]) == FieldClassMapRows + 1,
              "the class-to-table map has 69 rows and its end row");

// The table macros end here: in a unity build the next source follows in the same file.
#undef WIDTH
#undef AT
#undef F
#undef FA
#undef RO
#undef C
#undef CG
#undef DELTA
#undef UOM
#undef CATEGORY
#undef USER_FIELDS
#undef SOLVE_SETTINGS_ROWS
#undef SOLVE_MODE_ROWS
#undef TABLE
