// Forecast states: demand nodes of the named forecasts, the demand plan name and the report groups.
#include "connector/parseStates/forecaststates.h"

#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/connectorparameters.h"
#include "foundation/util/connectorlog.h"

#include <list>

namespace tav {

namespace {
// Turns the details of up to three selected forecasts into demand nodes and then writes the
// model's demand plan and report lines. Each forecast gets a bit mask from its code, which is
// handed down to the period states to decide which of a bucket's quantities grow. The nested
// states share the top state, through which they reach the commodity and demand node maps and
// report the base forecast. Nodes and buckets are looked up before they are created, so details
// with the same key add up. Output is written when the root element closes.
bool IsCustomer(const std::string& customerCode)
{
    // Both an empty code and "-1:-1" count as no customer, which makes the demand key fall back to
    // the branch code.
    return !customerCode.empty() && customerCode != "-1:-1";
}

// A bucket as the forecast keeps it: defaults with no minimum and no maximum.
BucketData ForecastBucket()
{
    BucketData bucket;
    bucket.SetMaximum(0);
    bucket.SetMinimum(0);
    // Period quantities are added onto this value, so it has to start at zero.
    bucket.SetQuantity(0);
    return bucket;
}

struct ReportPair {
    const char* group;
    const char* report;  // empty: the group itself
};

// Rows are written in this order: the row with the empty report comes first in its group, so the
// group's own line precedes the lines that put reports into it.
const ReportPair kReportPairs[] = {
    {"Demand", ""},
    {"Demand", "Demand Fill Rate"},
    {"Inventory", ""},
    {"Inventory", "Inventory"},
    {"Manufacturing", ""},
    {"Manufacturing", "Bill of Resources"},
    {"Manufacturing", "Bill of Material"},
    {"Sourcing", ""},
    {"Sourcing", "Manufacturing Plan"},
    {"Sourcing", "Supplier Sourcing"},
    {"Sourcing", "Internal Sourcing"},
    {"Supply", ""},
    {"Supply", "Supply"},
    {"Transportation", ""},
    {"Transportation", "Transportation"},
};
}  // namespace

// The stream is held by reference and the maps by pointer, so they must outlive this state.
ForecastState::ForecastState(std::ostream& out, std::map<std::string, CommodityData>* pCommodityMap,
                             DemandNodeMap* pDemandNodeMap, const ReportNameMap* pReportNameMap)
    : XmlImportState("vopr-extract"), mOut(out), mpCommodityMap(pCommodityMap), mpDemandNodeMap(pDemandNodeMap),
      mpReportNameMap(pReportNameMap)
{
}

void ForecastState::OnStartElement()
{
    if (IsElement("enterpriseForecastList"))
        (new ForecastListState(this))->Push(mpStatePath);
}

void ForecastState::OnEndElement()
{
    if (!IsElement("vopr-extract"))
        return;
    // Set while the forecasts were being read, so it can be judged only at the end of the root
    // element. The report lines below are written in either case.
    if (baseForecastFound) {
        CmdLine root = CmdLineBegin("addroot");
        CmdLineAddTaggedValue(root, "demandPlanName", ConnectorParameters::Instance().baseDemand);
        CmdLineWrite(root, mOut);
        CmdLineWriteAndFree(mOut, CmdLineAddQuotedValue(CmdLineBegin("usrmessage"), description));
    } else {
        ConnectorLog::Warning(1, "baseDemand parameter does not match any forecastCode in EnterpriseForecast "
                                 "package. TAV will ignore this package and generate demand quantity based on "
                                 "sale orders only.");
    }
    for (const ReportPair& pair : kReportPairs)
        AddReportGroupLine(pair.group, pair.report);
    mOut.flush();
}

void ForecastState::AddReportGroupLine(const std::string& group, const std::string& report)
{
    if (report.empty()) {
        CmdLine line = CmdLineBegin("addreportgroup");
        CmdLineAddTaggedValue(line, "group", group);
        CmdLineAddTaggedValue(line, "groupdesc", group);
        CmdLineWrite(line, mOut);
        return;
    }
    std::string file = report + ".smt";
    const std::string& nodeType = ConnectorParameters::Instance().storageNodeType;
    // An empty node type is treated like "Storage": the file name stays as built, for example
    // "Supply.smt" for "Supply".
    if (!nodeType.empty() && nodeType != "Storage")
        file = ReportFileForStorageType(*mpReportNameMap, file);
    CmdLine line = CmdLineBegin("addreporttogroup");
    // $QORBHOME goes into the line as literal text; it is not expanded here.
    CmdLineAddTaggedValue(line, "reportname", "$QORBHOME/reports/integration/" + file);
    CmdLineAddTaggedValue(line, "displayName", report);
    CmdLineAddTaggedValue(line, "group", group);
    CmdLineAddTaggedValue(line, "active", "false");
    CmdLineWrite(line, mOut);
}

std::string ForecastState::ReportFileForStorageType(const ReportNameMap& reportNames, const std::string& reportFile)
{
    const auto found = reportNames.find(reportFile);
    // Besides an unknown report, this catches an entry with an empty list, on which front() and
    // back() below would be undefined.
    if (found == reportNames.end() || found->second.empty())
        return reportFile;
    const std::string& nodeType = ConnectorParameters::Instance().storageNodeType;
    std::string alternative;
    // The first entry serves "StorageCover" and the last "StorageCoverLocal", so a list with one
    // entry gives both the same file. Another node type leaves the alternative empty and gets the
    // original file back.
    if (nodeType == "StorageCover")
        alternative = found->second.front();
    else if (nodeType == "StorageCoverLocal")
        alternative = found->second.back();
    // An empty alternative would leave only the reports folder as the report's name.
    return alternative.empty() ? reportFile : alternative;
}

ForecastListState::ForecastListState(ForecastState* pTop) : XmlImportState("enterpriseForecastList"), mpTop(pTop) {}

void ForecastListState::OnStartElement()
{
    if (IsElement("enterpriseForecast"))
        (new ForecastEachState(mpTop))->Push(mpStatePath);
}

ForecastEachState::ForecastEachState(ForecastState* pTop) : XmlImportState("enterpriseForecast"), mpTop(pTop) {}

void ForecastEachState::OnStartElement()
{
    // The forecast code has to come before the detail list, because it sets the selection. With a
    // selection of 0 the details are not entered, so they create no nodes and leave the item
    // classes alone.
    if (IsElement("enterpriseForecastDetailList") && selection != 0)
        (new ForecastDetailListState(mpTop, selection))->Push(mpStatePath);
}

void ForecastEachState::OnEndElement()
{
    const ConnectorParameters& parameters = ConnectorParameters::Instance();
    if (IsElement("forecastCode")) {
        const std::string& code = Text();
        // The three comparisons are independent, as one forecast may fill several roles: a code
        // equal to both baseDemand and demand2 gives 1 | 4 = 5.
        if (code == parameters.baseDemand) {
            selection |= kBaseDemand;
            mpTop->SetBaseForecastFound();
        }
        // Without this check an empty demand1 or demand2 parameter would match an empty forecast
        // code.
        if (!code.empty()) {
            if (code == parameters.demand1)
                selection |= kDemand1;
            if (code == parameters.demand2)
                selection |= kDemand2;
        }
    } else if (IsElement("description")) {
        // Relies on the forecast code having been read first. If several forecasts match
        // baseDemand, the last description wins.
        if (selection & kBaseDemand)
            mpTop->SetDescription(Text());
    }
}

ForecastDetailListState::ForecastDetailListState(ForecastState* pTop, std::uint32_t selection)
    : XmlImportState("enterpriseForecastDetailList"), mpTop(pTop), selection(selection)
{
}

void ForecastDetailListState::OnStartElement()
{
    if (IsElement("enterpriseForecastDetail"))
        (new ForecastDetailEachState(mpTop, selection))->Push(mpStatePath);
}

ForecastDetailEachState::ForecastDetailEachState(ForecastState* pTop, std::uint32_t selection)
    : XmlImportState("enterpriseForecastDetail"), mpTop(pTop), selection(selection)
{
    node.Clear();
}

void ForecastDetailEachState::OnStartElement()
{
    if (!IsElement("bucketList"))
        return;
    const std::string& c = ConnectorParameters::Instance().concatenator;
    // With ":" as concatenator, customer "C1", branch "B2" and item "I3" give "C1:I3", and the id
    // below becomes "C1:I3:Demand". Without a customer the id is "B2:I3:Demand".
    const std::string key =
        (IsCustomer(node.customerCode) ? node.customerCode : node.branchCode) + c + node.itemCode;
    node.integrationId = key + c + "Demand";
    // emplace leaves an existing node untouched and returns it, so a second detail with the same
    // id adds to the buckets of the first. The address handed on stays valid because map elements
    // do not move.
    DemandNode& stored = mpTop->DemandNodes()->emplace(node.integrationId, node).first->second;
    (new ForecastDetailBucketListState(&stored, selection))->Push(mpStatePath);
}

void ForecastDetailEachState::OnEndElement()
{
    if (IsElement("itemCode")) {
        node.itemCode = Text();
        auto found = mpTop->CommodityMapPointer()->find(node.itemCode);
        if (found != mpTop->CommodityMapPointer()->end()) {
            // This reference changes the shared commodity map itself. Classes other than
            // "Purchased" and empty stay as they are, so meeting the item again has no further
            // effect. Items not in the map are skipped.
            std::string& itemClass = found->second.itemClass;
            if (itemClass == "Purchased")
                itemClass = "PurchasedSaleable";
            else if (itemClass.empty())
                itemClass = "Saleable";
        }
    } else if (IsElement("branchCode")) {
        node.branchCode = Text();
    } else if (IsElement("customerCode")) {
        node.customerCode = IsCustomer(Text()) ? Text() : std::string();
    }
}

ForecastDetailBucketListState::ForecastDetailBucketListState(DemandNode* pNode, std::uint32_t selection)
    : XmlImportState("bucketList"), mpNode(pNode), selection(selection)
{
}

void ForecastDetailBucketListState::OnStartElement()
{
    if (!IsElement("bucket"))
        return;
    BucketData bucket = ForecastBucket();
    bucket.SetPeriod(XmlGetRequiredAttribute(Attributes(), "startDate"));
    BucketData* pBucket = nullptr;
    // The node may already hold this period from another forecast or detail; reusing that bucket
    // is what makes the quantities add up.
    for (BucketData& existing : mpNode->buckets)
        if (existing.SamePeriod(bucket)) {
            pBucket = &existing;
            break;
        }
    // The buckets are a std::list, so the pointer stays valid while further periods are appended.
    if (!pBucket)
        pBucket = &mpNode->buckets.emplace_back(bucket);
    (new ForecastDetailEachPeriodState(pBucket, selection))->Push(mpStatePath);
}

void ForecastDetailBucketListState::OnEndElement()
{
    if (!IsElement("bucketList") || mpNode->buckets.empty())
        return;
    // Each bucket is rebuilt from the forecast defaults, and the swap destroys the old elements on
    // return. Bucket pointers taken while reading this list must not be used afterwards; a later
    // detail finds its bucket again by period.
    std::list<BucketData> kept;
    for (const BucketData& old : mpNode->buckets) {
        BucketData& bucket = kept.emplace_back(ForecastBucket());
        bucket.SetPeriod(old.Period());
        bucket.SetQuantity(old.Quantity());
        bucket.demand1Quantity = old.demand1Quantity;
        bucket.demand2Quantity = old.demand2Quantity;
    }
    mpNode->buckets.swap(kept);
}

ForecastDetailEachPeriodState::ForecastDetailEachPeriodState(BucketData* pBucket, std::uint32_t selection)
    : XmlImportState("bucket"), mpBucket(pBucket), selection(selection)
{
}

void ForecastDetailEachPeriodState::OnEndElement()
{
    if (!IsElement("quantity"))
        return;
    // An empty quantity adds nothing: the bucket stays with the sum it had, or zero if it is new.
    if (Text().empty()) {
        ConnectorLog::Warning(1, "Forecast quantity in period \"" + mpBucket->Period() + "\" is empty.");
        return;
    }
    const double value = TextAsDouble();
    // One value may go to several sums. With selection 5, a value of 40 raises a base quantity of
    // 100 to 140 and adds 40 to demand2Quantity as well, while demand1Quantity stays unchanged.
    if (selection & kBaseDemand)
        mpBucket->SetQuantity(mpBucket->Quantity() + value);
    if (selection & kDemand1)
        mpBucket->demand1Quantity += value;
    if (selection & kDemand2)
        mpBucket->demand2Quantity += value;
}

}  // namespace tav
