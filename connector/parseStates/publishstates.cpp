// Publish states: the solution document's header, field names and tuples into ordered tables, and
// the publications written from them.
#include "connector/parseStates/publishstates.h"

#include "connector/parseStates/connectorparameters.h"
#include "foundation/util/connectorlog.h"
#include "foundation/util/kefexception.h"
#include "foundation/util/safeoutput.h"
#include "foundation/util/csvwriter.h"
#include "foundation/xml/xmlwriter.h"

#include <cerrno>
#include <cstdio>
#include <fstream>

#include <sys/stat.h>

namespace tav {

namespace {
// Tail of the messages in ReadKeyField, which puts the word "inconsistent" and the field's name in
// front of it.
const char* const kInconsistent = " field in the tuple: number of buckets provided does not match the horizons's size.";

// Adds midnight without looking at the text, so it expects a bare date: 2024-03-01 becomes
// 2024-03-01T00:00:00. A text that already has a time part would get a second one.
std::string DateTime(const std::string& date)
{
    return date + "T00:00:00";
}

// The start of every publication: the declaration (written by the writer) and the versioned root.
void StartExtract(XmlWriter& writer)
{
    XmlAttributeList attributes;
    XmlAddAttribute(attributes, "version", ConnectorParameters::Instance().extractVersion);
    writer.StartElement("vopr-extract", &attributes);
}

void StartDetailList(XmlWriter& writer, const std::string& name)
{
    XmlAttributeList attributes;
    XmlAddAttribute(attributes, "type", "details");
    writer.StartElement(name, &attributes);
}

// The attribute list is the caller's, filled again for every bucket of a publication.
void StartBucket(XmlWriter& writer, XmlAttributeList& attributes, const std::string& startDate,
                 const std::string& endDate)
{
    // From the second call on the list already has two entries, so the resize does nothing and the
    // strings can reuse their storage. Both values must be assigned each time, since those of the
    // previous bucket are still there.
    attributes.resize(2);
    attributes[0].first = "startDate";
    attributes[0].second.assign(startDate).append("T00:00:00");
    attributes[1].first = "endDate";
    attributes[1].second.assign(endDate).append("T00:00:00");
    writer.StartElement("bucket", &attributes);
}

std::uint32_t WriterMode(bool gzip)
{
    return gzip ? 2 : 1;
}

// "%u" reading of an origin code; a code that is not a number is traced and published unchanged.
void CheckNumericCode(const std::string& code)
{
    // Skips what a "%u" reading skips: the space and the control characters from tab to carriage
    // return.
    std::size_t at = 0;
    while (at < code.size() && (code[at] == ' ' || (code[at] >= '\t' && code[at] <= '\r')))
        ++at;
    if (at < code.size() && (code[at] == '+' || code[at] == '-'))
        ++at;
    // Just the first character after the blanks and one optional sign is tested, as "%u" would
    // accept it: " 12", "+7" and "12ab" pass, while "AB1", "+" and an empty code are traced.
    if (at >= code.size() || code[at] < '0' || code[at] > '9')
        ConnectorLog::Trace(1, "Publishing: source code value is not a numeric string :" + code);
}

std::string FormatInt(std::int32_t value)
{
    return std::to_string(value);
}
// Removes the file an earlier publication left; a device or a pipe of that name is no such file
// and stays (a publish to /dev/null must not delete it). False when nothing was removed.
bool RemoveEarlierFile(const std::string& path)
{
    struct stat st {};
    // lstat looks at a symbolic link itself and not at its target, so the removal below takes away
    // the link and leaves the target. A path that does not exist ends here as well.
    if (lstat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        // No system call has failed at this point, so errno is set by hand to give the refusal a
        // reason.
        errno = EPERM;
        return false;
    }
    return std::remove(path.c_str()) == 0;
}

}  // namespace

// ---- field names -----------------------------------------------------------------------------

FieldNamesReadingState::FieldNamesReadingState(std::uint32_t expectedFields)
    : XmlImportState("tav-smart"), expectedFields(expectedFields)
{
}

// Forgets the header and names of the previous graph. The names and their counter go back
// together, because ReadFieldName refuses names once the counter has reached numberOfFields.
void FieldNamesReadingState::ResetHeader(bool keepNumberOfFields)
{
    header = PlanHeader();
    fieldNames.clear();
    fieldNamesRead = 0;
    if (!keepNumberOfFields)
        numberOfFields = 0;
}

bool FieldNamesReadingState::ReadFieldName()
{
    const std::string& name = CurrentElement();
    // Header names and tuple fields share element names such as f1, and the counter tells them
    // apart: once numberOfFields names are in, further f elements are refused here. While the
    // count is 0 no name is accepted, so numberOfFields has to end before the first name starts.
    if (name.size() != 2 || name[0] != 'f' || fieldNamesRead >= numberOfFields)
        return false;
    const std::string& value = XmlGetRequiredAttribute(Attributes(), "name");
    // An empty name is not counted, so the list stays short and the end of fieldNames reports it
    // as well.
    if (value.empty()) {
        ConnectorLog::Warning(1, "one or more name attribute in <fieldNames> is empty.");
        return true;
    }
    fieldNames.push_back(value);
    ++fieldNamesRead;
    return true;
}

// Runs when an element ends and returns true if the element belonged to the header, which tells
// the caller to stop there. An empty numberOfFields keeps the count that was in force.
bool FieldNamesReadingState::ReadHeaderElement()
{
    if (IsElement("numberOfFields")) {
        if (Text().empty()) {
            ConnectorLog::Warning(1, "numberOfFields element is empty.");
            return true;
        }
        numberOfFields = TextAsUnsigned();
        if (numberOfFields != expectedFields)
            ConnectorLog::Error(2, "numberOfFields element is not equal to " + std::to_string(expectedFields) + ".");
        return true;
    }
    if (IsElement("fieldNames")) {
        if (fieldNames.size() != numberOfFields)
            ConnectorLog::Warning(1, "fieldNames element does not provide " + std::to_string(expectedFields) +
                                         " field names.");
        return true;
    }
    // The plain text fields share one assignment through this pointer; null means that the element
    // is none of them. Unlike the count, an empty element overwrites the earlier text, and without
    // a warning.
    std::string* field = nullptr;
    if (IsElement("supplyPlanName"))
        field = &header.supplyPlanName;
    else if (IsElement("demandPlanName"))
        field = &header.demandPlanName;
    else if (IsElement("planId"))
        field = &header.planId;
    else if (IsElement("creationDate"))
        field = &header.creationDate;
    else if (IsElement("usrmessage"))
        field = &header.userMessage;
    if (field == nullptr)
        return false;
    *field = Text();
    return true;
}

// ---- bucket groups ---------------------------------------------------------------------------

BucketGroupState::BucketGroupState(std::uint32_t expectedFields, std::uint32_t horizonSize, bool keepNumberOfFields)
    : FieldNamesReadingState(expectedFields), horizonSize(horizonSize), keepNumberOfFields(keepNumberOfFields)
{
}

void BucketGroupState::OnStartElement()
{
    // A new graph must not continue a group that the previous one left unfinished. Setting the
    // count to 0 makes the next StartTuple drop that group's keys and buckets.
    if (IsElement("smartGraph")) {
        ResetHeader(keepNumberOfFields);
        bucketCount = 0;
    } else if (IsElement("tuple")) {
        StartTuple();
    } else {
        // The result is not needed, because an element that is no header name calls for no action
        // when it starts.
        ReadFieldName();
    }
}

// Reads what the grouped documents have in common: the header, the bucket fields f1 and f2, the
// keys f3 and f4, and the end of a tuple. True means the element has been dealt with; false leaves
// it to the derived state, as with f5 to f7 and smartData. The two references are the derived
// state's own members, so the keys last from tuple to tuple.
bool BucketGroupState::ReadGroupElement(std::string& groupLocation, std::string& groupItem)
{
    // Tuple fields are most of the document: they skip the header names.
    const bool field = CurrentElement().size() == 2 && CurrentElement()[0] == 'f';
    if (!field && ReadHeaderElement())
        return true;
    // While Gated() holds, elements past the header are swallowed here, so the derived state does
    // not see them either.
    if (Gated() || ReadBucketField())
        return true;
    // The f elements of the header end here too. Without this test their ends would be taken for
    // keys or passed on to the derived state.
    if (field && !inTuple)
        return true;
    if (IsElement("f3")) {
        // bucketCount is 1 only in a group's first tuple once its f1 has been read, so a location
        // missing throughout a horizon of 12 periods is reported once and not 12 times.
        if (Text().empty() && bucketCount == 1)
            ConnectorLog::Warning(1, "f3 element in tuple is empty.");
        ReadKeyField("f3", groupLocation, false);
        return true;
    }
    if (IsElement("f4")) {
        // In contrast to f3, an empty item is reported for each tuple that has one.
        if (Text().empty())
            ConnectorLog::Warning(1, "f4 element in tuple is empty.");
        ReadKeyField("f4", groupItem, false);
        return true;
    }
    if (IsElement("tuple")) {
        EndTuple();
        return true;
    }
    return false;
}

void BucketGroupState::StartTuple()
{
    inTuple = true;
    // The quantity is set right after the reset, so a tuple whose f1 is empty still yields a
    // bucket, with quantity 0.0.
    currentBucket.Reset();
    currentBucket.SetQuantity(0.0);
    // A count of 0 means that the last group was closed or a graph has just begun. Within a group
    // the keys and buckets must survive, because the later tuples are checked against them and
    // added to them.
    if (bucketCount == 0) {
        ClearGroup();
        groupBuckets.clear();
    }
}

// Builds one bucket per tuple: f1 sets the quantity and f2 appends a copy of the bucket. f1
// therefore has to come before f2; a quantity read after the append would no longer reach the
// stored copy.
bool BucketGroupState::ReadBucketField()
{
    if (!inTuple)
        return false;
    if (IsElement("f1")) {
        if (Text().empty())
            ConnectorLog::Warning(1, "f1 element in tuple is empty.");
        else
            currentBucket.SetQuantity(TextAsDouble());
        // An empty f1 counts as well, since the count stands for tuples and not for values.
        // Skipping it would shift the end of the group into the tuples of the next one.
        ++bucketCount;
        if (bucketCount > horizonSize)
            ConnectorLog::Error(2, "number of buckets exceeds the horizons's size.");
        return true;
    }
    if (IsElement("f2")) {
        if (Text().empty()) {
            ConnectorLog::Warning(1, "f2 element in tuple is empty.");
        } else {
            currentBucket.SetPeriod(Text());
            groupBuckets.push_back(currentBucket);
            // Called after the append, so the hook finds the new bucket as the last one in
            // groupBuckets.
            OnBucketAppended();
        }
        return true;
    }
    return false;
}

// The first tuple of a group sets the key and the later ones must repeat it. With a horizon of 3,
// "B1" in the first tuple is stored, "B1" in the second passes and "B2" in the third is an error.
// A key read while the count is still 0 is neither stored nor compared, which is another reason
// why f1 must come first.
void BucketGroupState::ReadKeyField(const char* field, std::string& groupValue, bool emptyDiffers)
{
    const std::string& text = Text();
    const bool inGroup = bucketCount >= 2 && bucketCount <= horizonSize;
    if (text.empty()) {
        // An empty text is normally let through. With emptyDiffers it counts as a value of its
        // own, so "TRUCK" in the first tuple and nothing in the second is a conflict. The opposite
        // case, empty first and filled later, is caught by the comparison below for every key.
        if (emptyDiffers && inGroup && !groupValue.empty())
            ConnectorLog::Error(2, std::string("inconsistent ") + field + kInconsistent);
        return;
    }
    if (bucketCount == 1)
        groupValue = text;
    else if (inGroup && text != groupValue)
        ConnectorLog::Error(2, std::string("inconsistent ") + field + kInconsistent);
}

void BucketGroupState::EndTuple()
{
    inTuple = false;
    // The group is still open and keeps its state for the next tuple. With a horizon of 12, the
    // first eleven tuples return here.
    if (bucketCount != horizonSize)
        return;
    // The tuples are complete, but a tuple without a period has added no bucket: 12 tuples with
    // one empty f2 leave 11 buckets. The whole group is then left out, so StoreGroup can rely on a
    // full horizon.
    if (groupBuckets.size() != horizonSize)
        ConnectorLog::Error(2, "number of buckets does not match the horizons's size.");
    else
        StoreGroup();
    // A broken group is dropped alone: the next tuple starts a group of its own.
    bucketCount = 0;
    groupBuckets.clear();
    ClearGroup();
}

// ---- inventory build targets -----------------------------------------------------------------

InventoryTargetBuildState::InventoryTargetBuildState(const std::string& outputPath, bool gzip,
                                                     const PeriodHorizon& horizon, const std::string& snapshotDate)
    : XmlImportState("tav-smart"), outputPath(outputPath), snapshotDate(snapshotDate), horizon(horizon), gzip(gzip)
{
}

// Each tuple is read by a child state of its own, which adds its result to buildTargets through a
// reference. Nothing has to be handed back when the child ends.
void InventoryTargetBuildState::OnStartElement()
{
    if (IsElement("tuple"))
        (new InventoryBuildTargetDataState(buildTargets))->Push(mpStatePath);
}

// The header elements just fill members. Writing waits for the end of the root element, so header
// fields that follow the tuples are still published.
void InventoryTargetBuildState::OnEndElement()
{
    if (IsElement("supplyPlanName"))
        supplyPlanName = Text();
    else if (IsElement("demandPlanName"))
        demandPlanName = Text();
    else if (IsElement("description"))
        description = Text();
    else if (IsElement("creationDate"))
        creationDate = Text();
    else if (IsElement("tav-smart"))
        Write();
}

void InventoryTargetBuildState::Write() const
{
    XmlWriter writer(outputPath, WriterMode(gzip));
    StartExtract(writer);
    writer.StartElement("inventoryBuildTargetList");
    writer.StartElement("inventoryBuildTarget");
    writer.WriteElement(supplyPlanName, "planName");
    writer.WriteElement(demandPlanName, "forecastCode");
    writer.WriteElement(description, "description");
    writer.WriteElement("TAV", "planSource");
    writer.WriteElement(creationDate, "createdDate");
    writer.WriteElement(snapshotDate, "snapshotDate");
    writer.WriteElement(static_cast<std::int32_t>(horizon.expectedPeriods), "numberOfPeriods");
    writer.WriteElement(horizon.periodSize, "periodSize");
    StartDetailList(writer, "inventoryBuildTargetDetailList");
    for (const auto& [key, record] : buildTargets) {
        // The buckets of a record come out in the order in which their tuples were read; they are
        // not sorted by date.
        for (const BuildTargetBucket& bucket : record.buckets) {
            writer.StartElement("inventoryBuildTargetDetail");
            writer.WriteElement(record.itemCode, "itemCode");
            writer.WriteElement(record.branchCode, "branchCode");
            // The bucket name is published as a date, so f1 of the tuple has to hold a plain one:
            // "2024-03-01" is written as "2024-03-01T00:00:00".
            writer.WriteElement(DateTime(bucket.bucketName), "targetDate");
            writer.WriteElement(bucket.buildTarget, "buildTarget");
            writer.EndElement("inventoryBuildTargetDetail");
        }
    }
    writer.EndElement("inventoryBuildTargetDetailList");
    writer.EndElement("inventoryBuildTarget");
    writer.EndElement("inventoryBuildTargetList");
    writer.EndElement("vopr-extract");
    writer.Close();
}

InventoryBuildTargetDataState::InventoryBuildTargetDataState(BuildTargetMap& buildTargets)
    : XmlImportState("tuple"), buildTargets(buildTargets)
{
}

// Empty fields are warned about but do not drop the tuple: at its end the record is stored with
// whatever has been read, and an empty code then becomes part of the key.
void InventoryBuildTargetDataState::OnEndElement()
{
    if (IsElement("f1")) {
        if (Text().empty())
            ConnectorLog::Warning(1, "TavInventoryBuildTarget.xml - bucket name is empty.");
        else
            bucketName = Text();
    } else if (IsElement("f2")) {
        if (Text().empty())
            ConnectorLog::Warning(1, "TavInventoryBuildTarget.xml - branch code is empty.");
        else
            branchCode = Text();
    } else if (IsElement("f3")) {
        if (Text().empty())
            ConnectorLog::Warning(1, "TavInventoryBuildTarget.xml - build target value is empty.");
        else
            buildTarget = TextAsDouble();
    } else if (IsElement("f4")) {
        if (Text().empty())
            ConnectorLog::Warning(1, "TavInventoryBuildTarget.xml - item code is empty.");
        else
            itemCode = Text();
    } else if (IsElement("tuple")) {
        const std::string key = branchCode + ConnectorParameters::Instance().concatenator + itemCode;
        // The lookup creates the record for the first tuple of a branch and item, and its empty
        // bucket list marks it as new, so the codes are filled in once. Later tuples append to it,
        // and a bucket name that occurs twice is kept twice.
        BuildTargetRecord& record = buildTargets[key];
        if (record.buckets.empty()) {
            record.branchCode = branchCode;
            record.itemCode = itemCode;
        }
        record.buckets.push_back({bucketName, buildTarget});
    }
}

// ---- production forecast ---------------------------------------------------------------------

TavProductionForecastState::TavProductionForecastState(const std::string& outputPath, const PeriodHorizon& horizon,
                                                       bool gzip, const std::string&)
    : BucketGroupState(4, horizon.expectedPeriods, false), outputPath(outputPath), horizon(horizon), gzip(gzip)
{
}

void TavProductionForecastState::OnEndElement()
{
    // f3 is the branch here and f4 the item. The end of a tuple is handled inside this call too,
    // which is where StoreGroup and ClearGroup get called.
    if (ReadGroupElement(groupBranch, groupItem))
        return;
    if (IsElement("smartData"))
        Write();
}

// Called both when a group starts and when it closes. It must leave forecasts alone, since that
// table gathers all groups until Write.
void TavProductionForecastState::ClearGroup()
{
    groupBranch.clear();
    groupItem.clear();
}

// Reached from EndTuple only for a group with a bucket for each expected period, so the stored
// lists all have the same length.
void TavProductionForecastState::StoreGroup()
{
    // The first group of a branch and item stays.
    forecasts[groupBranch].emplace(groupItem, groupBuckets);
}

void TavProductionForecastState::Write() const
{
    XmlWriter writer(outputPath, WriterMode(gzip));
    XmlAttributeList bucketAttributes;
    StartExtract(writer);
    writer.StartElement("productionForecast");
    writer.WriteElement(header.supplyPlanName, "supplyPlanName");
    writer.WriteElement(header.demandPlanName, "demandPlanName");
    writer.WriteElement(header.planId, "planId");
    writer.WriteElement("", "forecastCode");
    writer.WriteElement(header.userMessage, "description");
    writer.WriteElement(header.creationDate, "createdDate");
    writer.WriteElement("TAV", "forecastSource");
    StartDetailList(writer, "productionForecastDetailList");
    // The outer level is the branch and the inner one the item, so all details of one branch are
    // written together.
    for (const auto& [branch, items] : forecasts) {
        for (const auto& [item, buckets] : items) {
            writer.StartElement("productionForecastDetail");
            writer.WriteElement(item, "itemCode");
            writer.WriteElement(branch, "branchCode");
            writer.StartElement("bucketList");
            for (const BucketData& bucket : buckets) {
                // The tuples carry just the start of a period, so its end is worked out from the
                // horizon.
                StartBucket(writer, bucketAttributes, bucket.Period(), horizon.EndOfPeriodStarting(bucket.Period()));
                writer.WriteElement(bucket.Quantity(), "quantity");
                writer.EndElement("bucket");
            }
            writer.EndElement("bucketList");
            writer.EndElement("productionForecastDetail");
        }
    }
    writer.EndElement("productionForecastDetailList");
    writer.EndElement("productionForecast");
    writer.EndElement("vopr-extract");
    writer.Close();
}

// ---- constrained forecast --------------------------------------------------------------------

TavConstrainedForecastState::TavConstrainedForecastState(const std::string& outputPath, bool gzip,
                                                         const std::string&)
    : FieldNamesReadingState(6), outputPath(outputPath), gzip(gzip)
{
}

void TavConstrainedForecastState::OnStartElement()
{
    if (IsElement("smartGraph")) {
        ResetHeader(false);
        // The start of the plan belongs to one graph. Without this reset a second graph would
        // publish the date of the first.
        planStartDate.clear();
        planStartSeen = false;
    } else if (IsElement("tuple")) {
        inTuple = true;
        currentPeriod = ConstrainedPeriodInfo();
        tupleKind.clear();
        tupleItem.clear();
        // Default for a tuple that names no partner in f6. Write puts the same text into whichever
        // of the two partner elements does not apply.
        tuplePartner = "-1:-1";
    } else {
        ReadFieldName();
    }
}

void TavConstrainedForecastState::OnEndElement()
{
    // The header comes first in this test, so it is read even while Gated() holds and just the
    // tuples are skipped.
    if (ReadHeaderElement() || Gated())
        return;
    const std::string& name = CurrentElement();
    if (name.size() == 2 && name[0] == 'f') {
        // The header's f elements end here as well, outside a tuple, and must not be taken for
        // data. Field numbers outside 1 to 6 are ignored.
        if (!inTuple || name[1] < '1' || name[1] > '6')
            return;
        const std::string& text = Text();
        // An empty field keeps the default set when the tuple started, so the tuple is still
        // stored, for instance under partner "-1:-1".
        if (text.empty()) {
            ConnectorLog::Warning(1, name + " element in tuple is empty.");
            return;
        }
        switch (name[1]) {
        case '1':
            currentPeriod.quantity = TextAsDouble();
            break;
        case '2':
            currentPeriod.startDate = text;
            // The first start date in document order is taken, which need not be the earliest:
            // 2024-02-01 followed by 2024-01-01 publishes 2024-02-01T00:00:00.
            if (!planStartSeen) {
                planStartDate = DateTime(text);
                planStartSeen = true;
            }
            break;
        case '3':
            currentPeriod.endDate = text;
            break;
        case '4':
            tupleKind = text;
            break;
        case '5':
            tupleItem = text;
            break;
        default:
            tuplePartner = text;
            break;
        }
    } else if (IsElement("tuple")) {
        inTuple = false;
        // Every kind other than exactly "Customer", an empty one included, is filed as a branch
        // forecast.
        ConstrainedForecastMap& target = tupleKind == "Customer" ? customerForecasts : branchForecasts;
        // The partner and item entries are created on first use. There is no horizon check as in
        // the grouped states: periods are appended as they come, repeated ones too.
        target[tuplePartner][tupleItem].push_back(currentPeriod);
    } else if (IsElement("smartData")) {
        Write();
    }
}

void TavConstrainedForecastState::Write() const
{
    XmlWriter writer(outputPath, WriterMode(gzip));
    XmlAttributeList bucketAttributes;
    StartExtract(writer);
    writer.StartElement("constrainedForecastList");
    writer.StartElement("constrainedForecast");
    writer.WriteElement("Constrained Forecast for TAV plan " + header.planId, "description");
    writer.WriteElement(header.creationDate, "createdDate");
    writer.WriteElement("", "forecastSource");
    // The time part was added when the date was read, so DateTime must not be applied again. The
    // element is empty when no tuple had a start date.
    writer.WriteElement(planStartDate, "startDate");
    writer.WriteElement("", "numberOfPeriods");
    writer.WriteElement("", "periodSize");
    writer.StartElement("constrainedForecastDetailList");
    // One routine serves both tables, because their details differ only in which element holds the
    // partner. Customer "C7" is written with branchCode "-1:-1" and customerCode "C7"; branch "B1"
    // is written the other way round.
    auto writeDetails = [&writer, &bucketAttributes](const ConstrainedForecastMap& forecasts, bool customers) {
        for (const auto& [partner, items] : forecasts) {
            for (const auto& [item, periods] : items) {
                writer.StartElement("constrainedForecastDetail");
                writer.WriteElement(item, "itemCode");
                writer.WriteElement(customers ? std::string("-1:-1") : partner, "branchCode");
                writer.WriteElement(customers ? partner : std::string("-1:-1"), "customerCode");
                writer.StartElement("bucketList");
                for (const ConstrainedPeriodInfo& period : periods) {
                    // Here the tuple brings its own end date, so no horizon is needed to work it
                    // out.
                    StartBucket(writer, bucketAttributes, period.startDate, period.endDate);
                    writer.WriteElement(period.quantity, "quantity");
                    writer.EndElement("bucket");
                }
                writer.EndElement("bucketList");
                writer.EndElement("constrainedForecastDetail");
            }
        }
    };
    writeDetails(customerForecasts, true);
    writeDetails(branchForecasts, false);
    writer.EndElement("constrainedForecastDetailList");
    writer.EndElement("constrainedForecast");
    writer.EndElement("constrainedForecastList");
    writer.EndElement("vopr-extract");
    writer.Close();
}

// ---- sourcing recommendations ----------------------------------------------------------------

TavSourcingRecommendationState::TavSourcingRecommendationState(const std::string& outputPath,
                                                               const PeriodHorizon& horizon, bool gzip, bool csv,
                                                               const std::string& snapshotDate, const LaneMap& lanes)
    // numberOfFields stays: a later graph without its own count waits for as many names.
    : BucketGroupState(7, horizon.expectedPeriods, true),
      outputPath(outputPath),
      horizon(horizon),
      gzip(gzip),
      csv(csv),
      snapshotDate(snapshotDate),
      lanes(lanes)
{
}

// Replaces a final ".xml" and otherwise appends: "plan.xml" gives "plan.csv", while "plan.xml.gz"
// gives "plan.xml.gz.csv". The comparison is case-sensitive, so "plan.XML" becomes "plan.XML.csv".
std::string TavSourcingRecommendationState::CsvPath(const std::string& outputPath)
{
    static const std::string xml = ".xml";
    // The length test has to come first: for a shorter path the unsigned subtraction would wrap
    // round and compare would throw.
    if (outputPath.size() >= xml.size() && outputPath.compare(outputPath.size() - xml.size(), xml.size(), xml) == 0)
        return outputPath.substr(0, outputPath.size() - xml.size()) + ".csv";
    return outputPath + ".csv";
}

void TavSourcingRecommendationState::OnEndElement()
{
    if (ReadGroupElement(groupOrigin, groupItem))
        return;
    if (IsElement("f5")) {
        // An empty kind or mode has a meaning of its own in StoreGroup, so f5 and f7 give no
        // warning when empty but must be the same throughout the group. An empty f6 is warned
        // about instead.
        ReadKeyField("f5", groupKind, true);
    } else if (IsElement("f6")) {
        if (Text().empty())
            ConnectorLog::Warning(1, "f6 element in tuple is empty.");
        ReadKeyField("f6", groupDestination, false);
    } else if (IsElement("f7")) {
        ReadKeyField("f7", groupMode, true);
    } else if (IsElement("smartData")) {
        // The ranks must be ready before either writer runs, since both read them. Without a plan
        // id no preference is published, so they are not computed.
        if (!header.planId.empty())
            ComputeRanks();
        // The CSV form exists only for a publication with a plan id; without one, XML is written
        // even when csv is set.
        if (csv && !header.planId.empty())
            WriteCsv();
        else
            WriteXml();
    }
}

void TavSourcingRecommendationState::ClearGroup()
{
    groupRanks.clear();
    groupOrigin.clear();
    groupItem.clear();
    groupKind.clear();
    groupDestination.clear();
    groupMode.clear();
}

// Turns a complete group into one source of a destination and item. The kind "Customer" decides
// first and gives "Sale". Otherwise a mode makes it "Internal", and without a mode it is
// "Manufactured" when origin and destination are equal and "Supplier" when they differ: "B1" to
// "B1" without a mode is "Manufactured", "B1" to "B2" by "TRUCK" is "Internal".
void TavSourcingRecommendationState::StoreGroup()
{
    // The flag is used twice: for the type just below, and at the end to choose how a repeated
    // source is merged.
    const bool local = groupOrigin == groupDestination && groupMode.empty();
    SourcingRecommendationEntry entry;
    if (groupKind == "Customer")
        entry.sourcingType = "Sale";
    else if (groupMode.empty())
        entry.sourcingType = local ? "Manufactured" : "Supplier";
    else
        entry.sourcingType = "Internal";
    entry.destinationCode = groupDestination;
    entry.buckets.reserve(groupBuckets.size());
    for (const BucketData& bucket : groupBuckets)
        entry.buckets.emplace_back(bucket);
    entry.ranks = groupRanks;
    entry.originCode = groupOrigin;
    entry.modeCode = groupMode;

    const std::string& concatenator = ConnectorParameters::Instance().concatenator;
    // Two levels of keys: destination and item outside, origin and mode inside. With "|" as
    // concatenator, item "I1" going from "B1" to "B2" by "TRUCK" is found under "B2|I1" and then
    // "B1|TRUCK".
    SourcingDestination& destination = recommendations[groupDestination + concatenator + groupItem];
    if (destination.sources.empty())
        destination.itemCode = groupItem;
    const std::string sourceKey = groupOrigin + concatenator + groupMode;
    // try_emplace leaves the entry alone when the key is there already.
    auto [found, added] = destination.sources.try_emplace(sourceKey, std::move(entry));
    if (added)
        return;
    if (local) {
        // Two local productions of one item add up, period by period.
        std::vector<SourcingBucket>& stored = found->second.buckets;
        // Buckets are matched by position and not by date: stored quantities 10 and 0 plus new
        // ones 5 and 7 give 15 and 7. If the lengths differ, the stored entry stays as it is.
        if (stored.size() == entry.buckets.size())
            for (std::size_t i = 0; i < stored.size(); ++i)
                stored[i].SetQuantity(stored[i].Quantity() + entry.buckets[i].Quantity());
    } else {
        // For any other source the group read last replaces the earlier one, the reverse of the
        // production forecast, where the first one stays.
        found->second = entry;
    }
}

// For each period, a source's rank is one plus the number of sources that come before it, either
// with a larger quantity or with an equal one and a smaller key. Quantities 5, 9 and 5 under the
// keys A, B and C give the ranks 2, 1 and 3, so no rank is given twice within a period.
void TavSourcingRecommendationState::ComputeRanks()
{
    for (auto& [destinationKey, destination] : recommendations) {
        auto& sources = destination.sources;
        // The loop has no end condition of its own: it stops at the first period that some source
        // lacks, so ranks reach as far as the shortest bucket list. This also keeps the index p
        // within range for every source compared below.
        for (std::size_t p = 0;; ++p) {
            bool complete = true;
            for (const auto& [key, entry] : sources)
                if (p >= entry.buckets.size())
                    complete = false;
            // With no sources, complete would stay true for every p, so the test for an empty map
            // is what ends the loop in that case.
            if (!complete || sources.empty())
                break;
            // Ties go to the source key that sorts first: the map's order.
            for (auto& [key, entry] : sources) {
                const double quantity = entry.buckets[p].Quantity();
                std::uint32_t rank = 1;
                for (const auto& [otherKey, other] : sources) {
                    const double otherQuantity = other.buckets[p].Quantity();
                    if (otherQuantity > quantity || (otherQuantity == quantity && otherKey < key))
                        ++rank;
                }
                // The list grows only when it is too short for this period; a rank that is already
                // there is overwritten by the next line.
                if (entry.ranks.size() <= p)
                    entry.ranks.resize(p + 1, 1);
                entry.ranks[p] = rank;
            }
        }
    }
}

void TavSourcingRecommendationState::WriteXml() const
{
    // A CSV file of an earlier publication must not pass for this one.
    RemoveEarlierFile(CsvPath(outputPath));
    // The plan id selects the layout. With it, a detail names origin, destination and type and its
    // buckets carry a preference; without it, a lane code takes the place of origin and
    // destination.
    const bool withPlanId = !header.planId.empty();
    XmlWriter writer(outputPath, WriterMode(gzip));
    XmlAttributeList bucketAttributes;
    StartExtract(writer);
    writer.StartElement("sourcingRecommendationList");
    writer.StartElement("sourcingRecommendation");
    writer.WriteElement(withPlanId ? header.planId : header.supplyPlanName, "planName");
    writer.WriteElement(header.demandPlanName, "forecastCode");
    writer.WriteElement(header.userMessage, "description");
    writer.WriteElement("TAV", "planSource");
    writer.WriteElement(header.creationDate, "createdDate");
    writer.WriteElement(snapshotDate, "snapshotDate");
    writer.WriteElement(horizonSize, "numberOfPeriods");
    writer.WriteElement(horizon.periodSize, "periodSize");
    StartDetailList(writer, "sourcingRecommendationDetailList");
    for (const auto& [destinationKey, destination] : recommendations) {
        for (const auto& [sourceKey, entry] : destination.sources) {
            std::string laneCode;
            if (withPlanId) {
                CheckNumericCode(entry.originCode);
            } else {
                // Without a plan id, a source whose origin and destination have no lane is left
                // out completely. This is settled before the detail element is started, so
                // skipping leaves no open element behind.
                const auto lane = lanes.find({entry.originCode, entry.destinationCode});
                if (lane == lanes.end())
                    continue;
                laneCode = lane->second;
            }
            writer.StartElement("sourcingRecommendationDetail");
            if (withPlanId) {
                writer.WriteElement(entry.originCode, "originCode");
                writer.WriteElement(entry.destinationCode, "destinationCode");
                writer.WriteElement(entry.sourcingType, "sourcingType");
                // An empty mode is written as "Default" in this layout, while the lane layout
                // below writes it as it is.
                writer.WriteElement(entry.modeCode.empty() ? std::string("Default") : entry.modeCode,
                                    "transportModeCode");
                writer.WriteElement(destination.itemCode, "itemCode");
            } else {
                writer.WriteElement(entry.modeCode, "transportModeCode");
                writer.WriteElement(destination.itemCode, "itemCode");
                writer.WriteElement(laneCode, "laneCode");
            }
            writer.StartElement("bucketList");
            for (std::size_t i = 0; i < entry.buckets.size(); ++i) {
                const SourcingBucket& bucket = entry.buckets[i];
                StartBucket(writer, bucketAttributes, bucket.Period(), horizon.EndOfPeriodStarting(bucket.Period()));
                // Periods without a quantity are written too, marked "No", so the details cover
                // the whole horizon.
                writer.WriteElement(bucket.Quantity() > 0.0 ? "Yes" : "No", "available");
                if (withPlanId) {
                    const std::int32_t rank = i < entry.ranks.size() ? static_cast<std::int32_t>(entry.ranks[i]) : 1;
                    // ComputeRanks also ranks sources with nothing to deliver, but their rank is
                    // not shown: quantities 9 and 0 give the preferences 1 and empty. A bucket
                    // that has no rank gets 1 from the line above.
                    writer.WriteElement(bucket.Quantity() == 0.0 ? std::string() : FormatInt(rank), "preference");
                    writer.WriteElement("", "sourcingPercent");
                }
                writer.EndElement("bucket");
            }
            writer.EndElement("bucketList");
            writer.EndElement("sourcingRecommendationDetail");
        }
    }
    writer.EndElement("sourcingRecommendationDetailList");
    writer.EndElement("sourcingRecommendation");
    writer.EndElement("sourcingRecommendationList");
    writer.EndElement("vopr-extract");
    writer.Close();
}

void TavSourcingRecommendationState::WriteCsv() const
{
    // Removes the XML file at the configured path, so that it does not stand beside the new CSV
    // file. The call also returns false when there was no such file, so the trace does not have to
    // mean trouble, and the publication goes on.
    if (!RemoveEarlierFile(outputPath))
        ConnectorLog::Trace(1, "Publishing: cannot remove temporary file :" + outputPath);
    // Written under a temporary name and put in place only when complete.
    SafeOutputFile output(CsvPath(outputPath), false);
    if (!output.Ready())
        throw KefException("Failed to open file " + CsvPath(outputPath) + " for writing");
    std::ofstream file;
    OpenFileForWriting(file, output.WritePath());
    bool headerWritten = false;
    for (const auto& [destinationKey, destination] : recommendations) {
        for (const auto& [sourceKey, entry] : destination.sources) {
            CheckNumericCode(entry.originCode);
            for (std::size_t i = 0; i < entry.buckets.size(); ++i) {
                // The heading is written together with the first data row, so a publication
                // without any bucket leaves an empty file and not a lone heading.
                if (!headerWritten) {
                    // Within this block the name hides the header member. The rows below lie
                    // outside the block and read the plan's header again.
                    std::string header;
                    for (const char* field :
                         {"planName", "forecastCode", "description", "planSource", "createdDate", "snapshotDate",
                          "numberOfPeriods", "periodSize", "originCode", "destinationCode", "sourcingType",
                          "transportModeCode", "itemCode", "startDate", "endDate", "available", "preference",
                          "sourcingPercent"})
                        CsvWriter::AddString(file, header, field);
                    CsvWriter::WriteLine(file, header);
                    headerWritten = true;
                }
                const SourcingBucket& bucket = entry.buckets[i];
                // One row per bucket, with the plan's fields repeated in each. The order of the
                // calls must match the field names above, so a column has to be added or moved in
                // both places.
                std::string line;
                CsvWriter::AddString(file, line, header.planId);
                CsvWriter::AddString(file, line, header.demandPlanName);
                CsvWriter::AddString(file, line, header.userMessage);
                CsvWriter::AddString(file, line, "TAV");
                CsvWriter::AddString(file, line, header.creationDate);
                CsvWriter::AddString(file, line, snapshotDate);
                CsvWriter::AddUnsigned(file, line, horizonSize);
                CsvWriter::AddString(file, line, horizon.periodSize);
                CsvWriter::AddString(file, line, entry.originCode);
                CsvWriter::AddString(file, line, entry.destinationCode);
                CsvWriter::AddString(file, line, entry.sourcingType);
                CsvWriter::AddString(file, line, entry.modeCode.empty() ? std::string("Default") : entry.modeCode);
                CsvWriter::AddString(file, line, destination.itemCode);
                CsvWriter::AddString(file, line, bucket.Period());
                CsvWriter::AddString(file, line, horizon.EndOfPeriodStarting(bucket.Period()));
                CsvWriter::AddString(file, line, bucket.Quantity() > 0.0 ? "Yes" : "No");
                // The same rule as in the XML form: a quantity of 0 shows no preference. The empty
                // field still has to be added, or the columns after it would move to the left.
                if (bucket.Quantity() == 0.0) {
                    CsvWriter::AddString(file, line, "");
                } else {
                    const std::int32_t rank = i < entry.ranks.size() ? static_cast<std::int32_t>(entry.ranks[i]) : 1;
                    CsvWriter::AddInt(file, line, rank);
                }
                // The sourcingPercent column, which is left empty in every row as it is in the XML
                // form.
                CsvWriter::AddString(file, line, "");
                CsvWriter::WriteLine(file, line);
            }
        }
    }
    // Cleared so that a value left by some earlier call is not reported as the cause. If the
    // failure sets no value of its own, EIO is used in the message.
    errno = 0;
    file.close();
    // Closing flushes the buffered rows, so a full disk may show up only now. A write that failed
    // earlier is noticed here as well, because the stream keeps its error state.
    if (file.fail())
        throw KefException(CouldNotWriteMessage(CsvPath(outputPath), errno != 0 ? errno : EIO));
    // The commit comes after the check on the closed stream, so a file that could not be fully
    // written throws before it can take the place of the published one.
    if (!output.Commit())
        throw KefException(CouldNotWriteMessage(CsvPath(outputPath), errno != 0 ? errno : EIO));
}

}  // namespace tav
