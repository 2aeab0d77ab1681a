// The publish states on small solution documents: the four publications byte for byte, bucket
// groups and their messages, ranks, the lane form, the CSV form, and damaged input.
#include "statefixture.h"

#include "connector/parseStates/publishstates.h"
#include "foundation/util/connectorlog.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace {

using statetest::Strings;
using tav::InventoryTargetBuildState;
using tav::TavConstrainedForecastState;
using tav::TavProductionForecastState;
using tav::TavSourcingRecommendationState;

// The trailing slash lets the tests append a file name, or "expected/" and a file name, directly.
const std::string kPublish = std::string(TAV_TESTDATA_DIR) + "/connector/publish/";

// Binary mode keeps the line ends as they are on disk, which the byte-for-byte comparisons rely
// on. A path that cannot be opened gives an empty string, the same result as an empty file, so the
// tests for an absent publication ask std::filesystem::exists instead.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Weekly periods from 2009-01-05; with complete set the horizon's end follows the last start.
PeriodHorizon Weeks(std::uint32_t periods, bool complete = true)
{
    // Four starts are listed, so periods may be at most 4; a larger value would read past the end
    // of the array.
    static const char* const starts[] = {"2009-01-05", "2009-01-12", "2009-01-19", "2009-01-26"};
    PeriodHorizon horizon;
    horizon.periodSize = "Week";
    // The expected count is raised by one while an incomplete horizon is built, so the horizon
    // still waits for a further start when the loop ends and the last period keeps an empty end.
    // Weeks(2) ends its second period on 2009-01-19, whereas Weeks(2, false) leaves that end
    // empty, which is published as "T00:00:00".
    horizon.expectedPeriods = complete ? periods : periods + 1;
    for (std::uint32_t i = 0; i < periods; ++i)
        horizon.Build(starts[i]);
    // The count goes back to the number of periods built, because the states compare the size of a
    // bucket group with it. Without this line Weeks(2, false) would still announce three periods
    // for its two starts.
    horizon.expectedPeriods = periods;
    return horizon;
}

// A solution document of one smart graph with the given header lines and tuples.
std::string Document(const std::string& header, std::uint32_t fields, const std::string& tuples)
{
    // The header is inserted as raw markup before the field count, so an empty header means a
    // document without a plan id. The field names are generated to match the announced count: for
    // 2 fields they are f1 with the name "F1" and f2 with the name "F2". Tests that need a count
    // and names that disagree write their markup by hand.
    std::string text = "<tav-smart version=\"1.0\"><smartGraph>Q\n" + header + "<numberOfFields>" +
                       std::to_string(fields) + "</numberOfFields><fieldNames>";
    for (std::uint32_t i = 1; i <= fields; ++i)
        text += "<f" + std::to_string(i) + " name=\"F" + std::to_string(i) + "\"/>";
    return text + "</fieldNames>\n<smartData>\n" + tuples + "</smartData></smartGraph></tav-smart>\n";
}

// The position in the list decides the tag: the value at index 0 becomes f1, the one at index 1
// becomes f2. An empty string gives an empty element, not a missing one, and the states treat the
// two differently. Values are not escaped, so they must not contain markup characters.
std::string Tuple(const Strings& values)
{
    std::string text = "<tuple>";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string name = "f" + std::to_string(i + 1);
        text += "<" + name + ">" + values[i] + "</" + name + ">";
    }
    return text + "</tuple>\n";
}

// Keeps errors and warnings of any level in the order they were logged and drops the rest, such as
// trace lines. Calling rfind with position 0 can match at the start of the line only, so it works
// as a prefix test.
Strings Errors(const Strings& log)
{
    Strings found;
    for (const std::string& line : log)
        if (line.rfind("Error(", 0) == 0 || line.rfind("Warning(", 0) == 0)
            found.push_back(line);
    return found;
}

// Common ground of the publish tests. A test builds a document, hands RunText or RunFile a factory
// for the state to try, checks the returned text, then reads the publication back from output and
// the messages from log. GoogleTest constructs a new fixture for each test, so the directory,
// output path and lanes start fresh, while the connector singletons are shared by the whole
// process.
class PublishStateTest : public statetest::StateTest {
protected:
    PublishStateTest()
    {
        // mkdtemp overwrites the six X characters in place and creates the directory, so it needs
        // the writable buffer that data() gives on a non-const string. A directory of its own
        // keeps a test from seeing another test's publications.
        std::string pattern = ::testing::TempDir() + "tav_publish_XXXXXX";
        dir = ::mkdtemp(pattern.data());
        output = dir + "/out.xml";
        // The extract version of the sample extract's Period package.
        ConnectorParameters::Instance().SetExtractVersion("3.5");
        // The group and field count errors are detailed (level 2) messages.
        ConnectorLog::Instance().SetMessageLevel(ConnectorLog::ErrorType, 2);
    }
    ~PublishStateTest() override
    {
        // The log instance outlives the fixture, so a level left at 2 would let detailed errors
        // into the logs of tests that run later in the same process.
        ConnectorLog::Instance().SetMessageLevel(ConnectorLog::ErrorType, 1);
        std::filesystem::remove_all(dir);
    }

    // Returns "ok" or the text of the error that ended the parse. The stream offered to the
    // factory is ignored because the publish states are given the path of their output file
    // instead. Nothing here deletes the state that make allocates. After a run, log holds the
    // messages of that run and not those of an earlier one in the same test.
    std::string RunText(const std::string& xml, const std::function<XmlImportState*()>& make)
    {
        return ParseText(xml, [&](std::ostream&) { return make(); });
    }
    std::string RunFile(const std::string& path, const std::function<XmlImportState*()>& make)
    {
        return ParsePath(path, [&](std::ostream&) { return make(); });
    }
    // Reads the file again on each call, so the result belongs to the latest publication at the
    // output path.
    Strings OutputLines() const { return statetest::SplitLines(ReadFile(output)); }

    std::string dir;
    std::string output;
    // Handed to the states as the snapshot date; it comes back as the snapshotDate column in the
    // CSV test.
    std::string snapshot = "2009-01-02";
    // Maps a pair of origin and destination codes to a lane code. It stays empty unless a test
    // fills it, and that has to happen before the run that should see the lane.
    tav::LaneMap lanes;
};

TEST_F(PublishStateTest, InventoryBuildTargetsByteForByte)
{
    const PeriodHorizon horizon = Weeks(3);
    // ASSERT stops the test when the parse fails, so the comparison below does not report a
    // second, misleading difference.
    ASSERT_EQ("ok", RunFile(kPublish + "TavInventoryBuildTargets.xml",
                            [&] { return new InventoryTargetBuildState(output, false, horizon, snapshot); }));
    EXPECT_EQ(ReadFile(kPublish + "expected/inventoryBuildTarget.xml"), ReadFile(output));
    // The empty target publishes 0; the empty item files the tuple under "B1^".
    EXPECT_EQ((Strings{"Warning(1): TavInventoryBuildTarget.xml - build target value is empty.",
                       "Warning(1): TavInventoryBuildTarget.xml - item code is empty."}),
              Errors(log));
}

TEST_F(PublishStateTest, InventoryBuildTargetKeysKeepCodesWithTheConcatenator)
{
    // One period is enough here, since the keys are under test. In this document f1 is the date,
    // f2 the branch, f3 the target and f4 the item. The branch "B^1" with item "A" and the branch
    // "B" with item "2^A" put the concatenator once into either half of the key, so neither the
    // first nor the last "^" is the right split for both.
    const PeriodHorizon horizon = Weeks(1);
    const std::string xml = "<tav-smart><smartData>" + Tuple({"2009-01-05", "B^1", "1500000", "A"}) +
                            Tuple({"", "B", "2", "2^A"}) + "</smartData></tav-smart>";
    ASSERT_EQ("ok", RunText(xml, [&] { return new InventoryTargetBuildState(output, false, horizon, snapshot); }));
    // The slice below runs from the first detail up to the closing lines of the publication, which
    // are the last four in this form. The production forecast has three closing lines, so the
    // offsets of the two tests are not interchangeable.
    const Strings lines = OutputLines();
    // Split at the first concatenator, "B^1^A" would publish branch "B" and item "1^A".
    const Strings details(std::find(lines.begin(), lines.end(), "<inventoryBuildTargetDetail>"), lines.end() - 4);
    // Two formats are fixed here as well: 1500000 is written with six significant digits as
    // 1.5e+06, and an empty date leaves just the time part "T00:00:00".
    EXPECT_EQ((Strings{"<inventoryBuildTargetDetail>", "<itemCode>A</itemCode>", "<branchCode>B^1</branchCode>",
                       "<targetDate>2009-01-05T00:00:00</targetDate>", "<buildTarget>1.5e+06</buildTarget>",
                       "</inventoryBuildTargetDetail>", "<inventoryBuildTargetDetail>", "<itemCode>2^A</itemCode>",
                       "<branchCode>B</branchCode>", "<targetDate>T00:00:00</targetDate>",
                       "<buildTarget>2</buildTarget>", "</inventoryBuildTargetDetail>"}),
              details);
}

TEST_F(PublishStateTest, ProductionForecastByteForByte)
{
    const PeriodHorizon horizon = Weeks(3);
    ASSERT_EQ("ok", RunFile(kPublish + "TavProductionForecast.xml",
                            [&] { return new TavProductionForecastState(output, horizon, false, snapshot); }));
    EXPECT_EQ(ReadFile(kPublish + "expected/productionForecast.xml"), ReadFile(output));
    // The streamed expression is evaluated only when the check fails. Errors(log) then holds at
    // least one line, so log is not empty and front() is valid.
    EXPECT_TRUE(Errors(log).empty()) << log.front();
}

TEST_F(PublishStateTest, ProductionForecastGroupsAndTheirMessages)
{
    // The last start of an incomplete horizon has no end.
    const PeriodHorizon horizon = Weeks(2, false);
    // Two periods mean that two consecutive tuples form a group, with f1 the quantity, f2 the
    // start, f3 the branch and f4 the item. The first pair changes its branch from B1 to B2, the
    // second has empty codes, and the third repeats the key B1 and I2 of the first with the
    // quantity 9.
    const std::string tuples = Tuple({"1", "2009-01-05", "B1", "I2"}) + Tuple({"2", "2009-01-12", "B2", "I2"}) +
                               Tuple({"3", "2009-01-05", "", ""}) + Tuple({"4", "2009-01-12", "", ""}) +
                               Tuple({"9", "2009-01-05", "B1", "I2"}) + Tuple({"9", "2009-01-12", "B1", "I2"});
    ASSERT_EQ("ok", RunText(Document("<planId>P</planId>", 4, tuples),
                            [&] { return new TavProductionForecastState(output, horizon, false, snapshot); }));
    // The pair with empty codes gives one warning for f3 but two for f4, so the two fields are not
    // reported alike. The repeated group is dropped without an error or a warning.
    EXPECT_EQ((Strings{"Error(2): inconsistent f3 field in the tuple: number of buckets provided does not match "
                       "the horizons's size.",
                       "Warning(1): f3 element in tuple is empty.", "Warning(1): f4 element in tuple is empty.",
                       "Warning(1): f4 element in tuple is empty."}),
              Errors(log));
    // The group with empty codes was read second but is published first, so the output does not
    // follow the order of the input. The quantities 1 and 2 under I2 show that the first group was
    // kept, since the repeated one would have written 9.
    const Strings lines = OutputLines();
    // The group with the changed branch is filed under its first one; the repeated group is dropped.
    const Strings expected = {"<productionForecastDetail>",
                              "<itemCode></itemCode>",
                              "<branchCode></branchCode>",
                              "<bucketList>",
                              "<bucket startDate=\"2009-01-05T00:00:00\" endDate=\"2009-01-12T00:00:00\">",
                              "<quantity>3</quantity>",
                              "</bucket>",
                              "<bucket startDate=\"2009-01-12T00:00:00\" endDate=\"T00:00:00\">",
                              "<quantity>4</quantity>",
                              "</bucket>",
                              "</bucketList>",
                              "</productionForecastDetail>",
                              "<productionForecastDetail>",
                              "<itemCode>I2</itemCode>",
                              "<branchCode>B1</branchCode>",
                              "<bucketList>",
                              "<bucket startDate=\"2009-01-05T00:00:00\" endDate=\"2009-01-12T00:00:00\">",
                              "<quantity>1</quantity>",
                              "</bucket>",
                              "<bucket startDate=\"2009-01-12T00:00:00\" endDate=\"T00:00:00\">",
                              "<quantity>2</quantity>",
                              "</bucket>",
                              "</bucketList>",
                              "</productionForecastDetail>"};
    // The header of the publication is skipped and the last three lines, which close it, are cut
    // off, so the comparison covers exactly the details and would show a surplus group.
    const auto first = std::find(lines.begin(), lines.end(), "<productionForecastDetail>");
    EXPECT_EQ(expected, Strings(first, lines.end() - 3));
}

// An empty period drops its own group with an error (which fails the command); the groups after
// it in the same graph are published.
TEST_F(PublishStateTest, MissingBucketDropsOnlyItsGroup)
{
    const PeriodHorizon horizon = Weeks(2);
    // The group for I1 has two tuples, but the second has no start, so one bucket stands against
    // two periods. The I2 tuples follow at once: they come out complete only if the dropped group
    // still used up both of its tuples.
    const std::string graph1 = Document("", 4,
                                        Tuple({"1", "2009-01-05", "B1", "I1"}) + Tuple({"1", "", "B1", "I1"}) +
                                            Tuple({"1", "2009-01-05", "B1", "I2"}) +
                                            Tuple({"2", "2009-01-12", "B1", "I2"}));
    // A second graph of the same document starts clean.
    std::string xml = graph1.substr(0, graph1.rfind("</tav-smart>"));
    // The closing root tag was cut off above so that this graph joins the same document. It
    // announces no field count and no names, and its tuples are read all the same.
    xml += "<smartGraph><smartData>" + Tuple({"5", "2009-01-05", "B3", "I3"}) +
           Tuple({"6", "2009-01-12", "B3", "I3"}) + "</smartData></smartGraph></tav-smart>";
    ASSERT_EQ("ok", RunText(xml, [&] { return new TavProductionForecastState(output, horizon, false, snapshot); }));
    EXPECT_EQ((Strings{"Warning(1): f2 element in tuple is empty.",
                       "Error(2): number of buckets does not match the horizons's size."}),
              Errors(log));
    const Strings lines = OutputLines();
    // I2 from the first graph and I3 from the second make up the two details; I1 must not appear.
    EXPECT_EQ(2, std::count(lines.begin(), lines.end(), "<productionForecastDetail>"));
    EXPECT_EQ(0, std::count(lines.begin(), lines.end(), "<itemCode>I1</itemCode>"));
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "<itemCode>I2</itemCode>"));
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "<branchCode>B3</branchCode>"));
}

TEST_F(PublishStateTest, DamagedInputEndsTheParseWithoutOutput)
{
    const PeriodHorizon horizon = Weeks(1);
    struct Case {
        std::string xml;
        // Either the exact text the run must return or one of two markers, "ok-or-parse-error" and
        // "date". With a marker the result may be any text except "ok"; despite its name, the
        // first marker does not accept "ok" either.
        std::string error;
    };
    // The cases stop the parse at different depths: a wrong root, an empty document, a bad
    // quantity, an impossible month and day, a bad field count, a field name left empty and a
    // document cut short. Cutting at 200 characters ends the last one inside the first tuple's
    // date, after "2009-01-", so the quantity has been read but no tuple is complete.
    const Case cases[] = {
        {"<foo/>", "expected \"tav-smart\" as the first tag, but got \"foo\""},
        {"", "ok-or-parse-error"},
        {Document("", 4, Tuple({"abc", "2009-01-05", "B", "I"})), "Value not a double: abc"},
        {Document("", 4, Tuple({"1", "2009-13-45", "B", "I"})), "date"},
        {"<tav-smart><numberOfFields>x</numberOfFields></tav-smart>", "Value not a valid unsigned int: x"},
        // An empty name is not counted: the first field of the first tuple is then taken for one.
        {"<tav-smart><numberOfFields>1</numberOfFields><fieldNames><f1 name=\"\"/></fieldNames><smartData>" +
             Tuple({"1"}) + "</smartData></tav-smart>",
         "Required attribute not found: name"},
        {Document("", 4, Tuple({"1", "2009-01-05", "B", "I"})).substr(0, 200), "ok-or-parse-error"},
    };
    for (const Case& c : cases) {
        // Adds the document to a failure message, which is what tells the cases of the loop apart.
        SCOPED_TRACE(c.xml);
        std::filesystem::remove(output);
        const std::string result =
            RunText(c.xml, [&] { return new TavProductionForecastState(output, horizon, false, snapshot); });
        // The markers stand for errors whose wording is not pinned down here, so these cases
        // require a failure and leave its text open.
        if (c.error == "ok-or-parse-error" || c.error == "date")
            EXPECT_NE("ok", result);
        else
            EXPECT_EQ(c.error, result);
        // Holds even for the cases that fail inside a tuple: nothing may be left at the output
        // path by a parse that did not finish. The removal at the top of the loop ties the check
        // to the current case.
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

TEST_F(PublishStateTest, ConstrainedForecastByteForByte)
{
    // This state takes no horizon, because a tuple brings its own start in f2 and its own end in
    // f3.
    ASSERT_EQ("ok", RunFile(kPublish + "TavConstrainedForecast.xml",
                            [&] { return new TavConstrainedForecastState(output, false, snapshot); }));
    EXPECT_EQ(ReadFile(kPublish + "expected/constrainedForecast.xml"), ReadFile(output));
    EXPECT_TRUE(Errors(log).empty());
}

TEST_F(PublishStateTest, ConstrainedForecastPartnersAndDefaults)
{
    // The kind in f4 decides whether the partner code in f6 is a customer or a branch, and the
    // match is case-sensitive. So "customer" files C1 as a branch, the empty kind files B3 as a
    // branch with a warning, and the middle tuple, a real "Customer" without f6, gets the default
    // for both codes. That tuple is written by hand because Tuple can make a field empty but
    // cannot leave it out.
    const std::string tuples = Tuple({"1", "2009-03-02", "2009-03-09", "customer", "I1", "C1"}) +
                               "<tuple><f1>2</f1><f4>Customer</f4><f5>I1</f5></tuple>\n" +
                               Tuple({"3", "2009-01-05", "2009-01-12", "", "I1", "B3"});
    ASSERT_EQ("ok", RunText(Document("", 6, tuples),
                            [&] { return new TavConstrainedForecastState(output, false, snapshot); }));
    // The missing dates and the missing partner of the second tuple are not reported; the one
    // warning comes from the empty f4 of the third.
    EXPECT_EQ(Strings{"Warning(1): f4 element in tuple is empty."}, Errors(log));
    const std::string text = ReadFile(output);
    // Customer rows first; the lower-case kind files under a branch; a missing partner is "-1:-1".
    const std::size_t customer = text.find("<branchCode>-1:-1</branchCode>\n<customerCode>-1:-1</customerCode>");
    // With a branch as partner it is the customer code that takes the default.
    const std::size_t lower = text.find("<branchCode>C1</branchCode>\n<customerCode>-1:-1</customerCode>");
    const std::size_t branch = text.find("<branchCode>B3</branchCode>");
    // npos is the largest position, so a text that was not found would distort the order checks
    // below. The branch needs no assertion of its own: if it were missing, the check that it comes
    // before the lower-case row would fail.
    ASSERT_NE(std::string::npos, customer);
    ASSERT_NE(std::string::npos, lower);
    EXPECT_LT(customer, branch);
    // C1 was read before B3 but is published after it, so the rows are not in input order.
    EXPECT_LT(branch, lower);
    EXPECT_NE(std::string::npos, text.find("<startDate>2009-03-02T00:00:00</startDate>"));
    // The document has no plan id, so the description ends with the blank that comes before it.
    EXPECT_NE(std::string::npos, text.find("<description>Constrained Forecast for TAV plan </description>"));
    EXPECT_NE(std::string::npos, text.find("<bucket startDate=\"T00:00:00\" endDate=\"T00:00:00\">\n<quantity>2<"));
}

// A quantity read as a negative zero ("-0", "-0.0") is published as 0, in every form that writes
// quantities.
TEST_F(PublishStateTest, NegativeZeroQuantitiesPublishAsZero)
{
    // The parsed value is a negative zero, which a stream would print as "-0". The three states
    // are run in turn against the same output path, so each file is read before the next run
    // replaces it.
    ASSERT_EQ("ok", RunText(Document("", 6, Tuple({"-0", "2009-01-05", "2009-01-12", "Customer", "I1", "C1"})),
                            [&] { return new TavConstrainedForecastState(output, false, snapshot); }));
    EXPECT_NE(std::string::npos, ReadFile(output).find("<quantity>0</quantity>")) << ReadFile(output);
    const PeriodHorizon horizon = Weeks(2);
    // Other spellings of the same value: both parse to a negative zero, and together the two
    // tuples fill the group for two periods.
    const std::string tuples = Tuple({"-0.0", "2009-01-05", "B1", "I1"}) + Tuple({"-0e5", "2009-01-12", "B1", "I1"});
    ASSERT_EQ("ok", RunText(Document("", 4, tuples),
                            [&] { return new TavProductionForecastState(output, horizon, false, snapshot); }));
    const std::string text = ReadFile(output);
    EXPECT_EQ(std::string::npos, text.find(">-0<")) << text;
    // The match runs on into the next bucket, so it pins the first quantity of the group; the
    // check for "-0" above covers the second.
    EXPECT_NE(std::string::npos, text.find("<quantity>0</quantity>\n</bucket>\n<bucket")) << text;
    // In this form the quantity is f3, not f1. A single target is published although the horizon
    // has two periods.
    const std::string target = "<tav-smart><smartData><tuple><f1>2009-01-05</f1><f2>B1</f2><f3>-0</f3><f4>I1</f4>"
                               "</tuple></smartData></tav-smart>";
    ASSERT_EQ("ok", RunText(target, [&] { return new InventoryTargetBuildState(output, false, horizon, snapshot); }));
    EXPECT_NE(std::string::npos, ReadFile(output).find("<buildTarget>0</buildTarget>")) << ReadFile(output);
}

TEST_F(PublishStateTest, ConstrainedForecastFieldCountGate)
{
    // Five names announced: the count error, then the tuples wait for the fifth name.
    const std::string names = "<f1 name=\"a\"/><f2 name=\"b\"/><f3 name=\"c\"/><f4 name=\"d\"/>";
    const std::string tuple = Tuple({"1", "2009-01-05", "2009-01-12", "Customer", "I", "C"});
    const std::string five = "<tav-smart><smartGraph><numberOfFields>5</numberOfFields><fieldNames>" + names +
                             "<f5 name=\"e\"/></fieldNames><smartData>" + tuple + "</smartData></smartGraph></tav-smart>";
    // A count other than 6 is logged but does not stop the run: once five names have been read,
    // the tuple with its six fields is published as usual.
    ASSERT_EQ("ok", RunText(five, [&] { return new TavConstrainedForecastState(output, false, snapshot); }));
    EXPECT_EQ(Strings{"Error(2): numberOfFields element is not equal to 6."}, Errors(log));
    EXPECT_NE(std::string::npos, ReadFile(output).find("<customerCode>C</customerCode>"));

    // With a name short, the tuple's first field is taken for the fifth name and has none.
    std::filesystem::remove(output);
    // Four names are given where five are announced, so the state is still waiting for a name when
    // the tuple starts. Its f1 has no name attribute, which ends the parse.
    const std::string four = "<tav-smart><smartGraph><numberOfFields>5</numberOfFields><fieldNames>" + names +
                             "</fieldNames><smartData>" + tuple + "</smartData></smartGraph></tav-smart>";
    EXPECT_EQ("Required attribute not found: name",
              RunText(four, [&] { return new TavConstrainedForecastState(output, false, snapshot); }));
    // The count error appears once, not twice, because the log covers this second run alone.
    EXPECT_EQ((Strings{"Error(2): numberOfFields element is not equal to 6.",
                       "Warning(1): fieldNames element does not provide 6 field names."}),
              Errors(log));
    EXPECT_FALSE(std::filesystem::exists(output));
}

// Sources 10 (5, 3) and 30 (0, 3) into 20 over two periods.
std::string TwoSources(const std::string& planId)
{
    // The fields are quantity, start, origin, item, kind of destination, destination and transport
    // mode. The two tuples of a source must stand together and in period order to form one group
    // for a horizon of two weeks. An empty planId argument still writes the element, but empty,
    // which the state treats as no plan id.
    return Document("<planId>" + planId + "</planId><supplyPlanName>S</supplyPlanName>", 7,
                    Tuple({"5", "2009-01-05", "10", "I1", "Storage", "20", ""}) +
                        Tuple({"3", "2009-01-12", "10", "I1", "Storage", "20", ""}) +
                        Tuple({"0", "2009-01-05", "30", "I1", "Storage", "20", ""}) +
                        Tuple({"3", "2009-01-12", "30", "I1", "Storage", "20", ""}));
}

// Keeps the order of the publication, so the result reads as a source or lane followed by the
// entries of its periods, and a change in rank or availability shows up next to its source.
Strings BucketLines(const Strings& lines)
{
    Strings found;
    for (const std::string& line : lines)
        if (line.rfind("<available>", 0) == 0 || line.rfind("<preference>", 0) == 0 ||
            line.rfind("<originCode>", 0) == 0 || line.rfind("<laneCode>", 0) == 0)
            found.push_back(line);
    return found;
}

TEST_F(PublishStateTest, SourcingRanksPerPeriod)
{
    const PeriodHorizon horizon = Weeks(2);
    ASSERT_EQ("ok", RunText(TwoSources("7"), [&] {
                  return new TavSourcingRecommendationState(output, horizon, false, false, snapshot, lanes);
              }));
    // In the first period 10 supplies 5 and ranks first, while 30 supplies 0 and is neither
    // available nor ranked. In the second both supply 3, yet the ranks stay distinct: 10 gets 1
    // and 30 gets 2.
    EXPECT_EQ((Strings{"<originCode>10</originCode>", "<available>Yes</available>", "<preference>1</preference>",
                       "<available>Yes</available>", "<preference>1</preference>", "<originCode>30</originCode>",
                       "<available>No</available>", "<preference></preference>", "<available>Yes</available>",
                       "<preference>2</preference>"}),
              BucketLines(OutputLines()));
    const std::string text = ReadFile(output);
    // The empty transport mode in f7 is published as "Default".
    EXPECT_NE(std::string::npos, text.find("<sourcingType>Supplier</sourcingType>\n<transportModeCode>Default<"));
    EXPECT_NE(std::string::npos, text.find("<bucket startDate=\"2009-01-12T00:00:00\" endDate=\"2009-01-19T00:00:00\">"));
    EXPECT_NE(std::string::npos, text.find("<planName>7</planName>"));
}

// Three sources, the first with an empty period: only its recommendation is dropped, with an
// error; the two others are published.
TEST_F(PublishStateTest, SourcingEmptyPeriodDropsOnlyItsSource)
{
    const PeriodHorizon horizon = Weeks(2);
    // Source 10 loses its first period to the empty start and ends with one bucket instead of two.
    // The tuples of 30 and 40 must still pair up correctly behind it, so a miscount would show in
    // them too.
    const std::string xml = Document("<planId>7</planId><supplyPlanName>S</supplyPlanName>", 7,
                                     Tuple({"5", "", "10", "I1", "Storage", "20", ""}) +
                                         Tuple({"3", "2009-01-12", "10", "I1", "Storage", "20", ""}) +
                                         Tuple({"1", "2009-01-05", "30", "I1", "Storage", "20", ""}) +
                                         Tuple({"3", "2009-01-12", "30", "I1", "Storage", "20", ""}) +
                                         Tuple({"2", "2009-01-05", "40", "I1", "Storage", "20", ""}) +
                                         Tuple({"0", "2009-01-12", "40", "I1", "Storage", "20", ""}));
    ASSERT_EQ("ok", RunText(xml, [&] {
                  return new TavSourcingRecommendationState(output, horizon, false, false, snapshot, lanes);
              }));
    EXPECT_EQ((Strings{"Warning(1): f2 element in tuple is empty.",
                       "Error(2): number of buckets does not match the horizons's size."}),
              Errors(log));
    Strings origins;
    for (const std::string& line : BucketLines(OutputLines()))
        if (line.rfind("<originCode>", 0) == 0)
            origins.push_back(line);
    // The surviving sources are compared as a whole list, so a leftover entry for 10 would fail
    // the test as well.
    EXPECT_EQ((Strings{"<originCode>30</originCode>", "<originCode>40</originCode>"}), origins);
}

TEST_F(PublishStateTest, SourcingWithoutPlanIdNamesTheLane)
{
    const PeriodHorizon horizon = Weeks(2);
    // The key is origin first, then destination. There is no entry for 30 to 20.
    lanes[{"10", "20"}] = "L10";
    ASSERT_EQ("ok", RunText(TwoSources(""), [&] {
                  return new TavSourcingRecommendationState(output, horizon, false, true, snapshot, lanes);
              }));
    // Source 30 has no lane and is left out; no ranks in this form; "-csv" without a plan id writes XML.
    EXPECT_EQ((Strings{"<laneCode>L10</laneCode>", "<available>Yes</available>", "<available>Yes</available>"}),
              BucketLines(OutputLines()));
    const std::string text = ReadFile(output);
    // Without a plan id the plan takes its name from supplyPlanName.
    EXPECT_NE(std::string::npos, text.find("<planName>S</planName>"));
    // The transport mode stays empty in the lane form, where the form with a plan id writes
    // "Default".
    EXPECT_NE(std::string::npos, text.find("<transportModeCode></transportModeCode>\n<itemCode>I1</itemCode>\n<laneCode>"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.csv"));
}

TEST_F(PublishStateTest, SourcingTypesMergesAndReplacements)
{
    const PeriodHorizon horizon = Weeks(1);
    // With one period, each tuple is a group of its own. The kinds and modes cover the four
    // sourcing types: a "Storage" destination equal to the origin is Manufactured, another origin
    // without a mode is Supplier, one with a mode is Internal, and a "Customer" destination is
    // Sale.
    const std::string tuples = Tuple({"4", "2009-01-05", "B1", "I", "Storage", "B1", ""}) +
                               Tuple({"6", "2009-01-05", "B1", "I", "Storage", "B1", ""}) +
                               Tuple({"1", "2009-01-05", "S1", "I", "Storage", "B1", ""}) +
                               Tuple({"2", "2009-01-05", "S1", "I", "Storage", "B1", ""}) +
                               Tuple({"-1", "2009-01-05", "B2", "I", "Storage", "B1", "T1"}) +
                               Tuple({"3", "2009-01-05", "B1", "I", "Customer", "C9", "T1"});
    ASSERT_EQ("ok", RunText(Document("<planId>1</planId>", 7, tuples), [&] {
                  return new TavSourcingRecommendationState(output, horizon, false, false, snapshot, lanes);
              }));
    Strings summary;
    const Strings lines = OutputLines();
    for (const std::string& line : lines)
        if (line.rfind("<originCode>", 0) == 0 || line.rfind("<sourcingType>", 0) == 0 ||
            line.rfind("<transportModeCode>", 0) == 0 || line.rfind("<preference>", 0) == 0 ||
            line.rfind("<available>", 0) == 0)
            summary.push_back(line);
    // The sources come out by code, as B1, B2, S1, but are ranked by quantity: 10, then 2, then
    // -1. A negative quantity is therefore not available yet still gets a rank, here 3, unlike a
    // zero, whose preference is empty.
    EXPECT_EQ((Strings{// destination B1^I: sources B1^ (4 + 6), B2^T1 (-1), S1^ (the second group 2)
                       "<originCode>B1</originCode>", "<sourcingType>Manufactured</sourcingType>",
                       "<transportModeCode>Default</transportModeCode>", "<available>Yes</available>",
                       "<preference>1</preference>", "<originCode>B2</originCode>",
                       "<sourcingType>Internal</sourcingType>", "<transportModeCode>T1</transportModeCode>",
                       "<available>No</available>", "<preference>3</preference>", "<originCode>S1</originCode>",
                       "<sourcingType>Supplier</sourcingType>", "<transportModeCode>Default</transportModeCode>",
                       "<available>Yes</available>", "<preference>2</preference>",
                       // destination C9^I
                       "<originCode>B1</originCode>", "<sourcingType>Sale</sourcingType>",
                       "<transportModeCode>T1</transportModeCode>", "<available>Yes</available>",
                       "<preference>1</preference>"}),
              summary);
    // Origin codes that are no numbers are traced and published unchanged.
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(),
                                   "Trace(1): Publishing: source code value is not a numeric string :S1"));
}

TEST_F(PublishStateTest, SourcingKeyFieldChecks)
{
    const PeriodHorizon horizon = Weeks(2);
    // The second tuple of the group differs from the first in both destination and transport mode,
    // and each field is reported by its own error. The empty f5 is not reported.
    const std::string tuples = Tuple({"1", "2009-01-05", "10", "I1", "", "20", "T1"}) +
                               Tuple({"1", "2009-01-12", "10", "I1", "", "21", ""});
    ASSERT_EQ("ok", RunText(Document("<planId>1</planId>", 7, tuples), [&] {
                  return new TavSourcingRecommendationState(output, horizon, false, false, snapshot, lanes);
              }));
    EXPECT_EQ((Strings{"Error(2): inconsistent f6 field in the tuple: number of buckets provided does not match "
                       "the horizons's size.",
                       "Error(2): inconsistent f7 field in the tuple: number of buckets provided does not match "
                       "the horizons's size."}),
              Errors(log));
    // The group is still published, under the destination of its first tuple.
    EXPECT_NE(std::string::npos, ReadFile(output).find("<destinationCode>20</destinationCode>"));
}

TEST_F(PublishStateTest, SourcingCsvReplacesTheXmlFile)
{
    const PeriodHorizon horizon = Weeks(2);
    // Stands for an earlier XML publication, so that the check after the run proves a removal and
    // not just that no XML was written.
    std::ofstream(output) << "old";
    ASSERT_EQ("ok", RunText(TwoSources("7"), [&] {
                  return new TavSourcingRecommendationState(output, horizon, false, true, snapshot, lanes);
              }));
    EXPECT_FALSE(std::filesystem::exists(output));
    const Strings csv = statetest::SplitLines(ReadFile(dir + "/out.csv"));
    // One header line and a row for each of the two periods of the two sources. The count is
    // asserted first because the rows are then accessed by index.
    ASSERT_EQ(5u, csv.size());
    EXPECT_EQ("\"planName\",\"forecastCode\",\"description\",\"planSource\",\"createdDate\",\"snapshotDate\","
              "\"numberOfPeriods\",\"periodSize\",\"originCode\",\"destinationCode\",\"sourcingType\","
              "\"transportModeCode\",\"itemCode\",\"startDate\",\"endDate\",\"available\",\"preference\","
              "\"sourcingPercent\",",
              csv[0]);
    // Rows 1 and 2 belong to source 10, so row 3 is the first period of source 30, with quantity
    // 0: not available and without a rank, as in the XML form. Each value is quoted and followed
    // by a comma, the last one included.
    EXPECT_EQ("\"7\",\"\",\"\",\"TAV\",\"\",\"2009-01-02\",\"2\",\"Week\",\"30\",\"20\",\"Supplier\",\"Default\","
              "\"I1\",\"2009-01-05\",\"2009-01-12\",\"No\",\"\",\"\",",
              csv[3]);
    EXPECT_EQ("\"7\",\"\",\"\",\"TAV\",\"\",\"2009-01-02\",\"2\",\"Week\",\"30\",\"20\",\"Supplier\",\"Default\","
              "\"I1\",\"2009-01-12\",\"2009-01-19\",\"Yes\",\"2\",\"\",",
              csv[4]);

    // The XML form removes a CSV file an earlier publication left.
    ASSERT_EQ("ok", RunText(TwoSources("7"), [&] {
                  return new TavSourcingRecommendationState(output, horizon, false, false, snapshot, lanes);
              }));
    EXPECT_TRUE(std::filesystem::exists(output));
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.csv"));
}

TEST_F(PublishStateTest, SourcingCsvOfNothingIsEmptyAndUnwritableFails)
{
    const PeriodHorizon horizon = Weeks(2);
    // Without tuples there are no rows, and then no header line is expected either.
    ASSERT_EQ("ok", RunText(Document("<planId>7</planId>", 7, ""), [&] {
                  return new TavSourcingRecommendationState(output, horizon, false, true, snapshot, lanes);
              }));
    EXPECT_EQ("", ReadFile(dir + "/out.csv"));
    // The factory captures the fixture by reference, so the next run sees the changed path. dir
    // stays as it was, so the destructor still removes the right directory.
    output = dir + "/missing/out.xml";
    EXPECT_EQ("Failed to open file " + dir + "/missing/out.csv for writing",
              RunText(TwoSources("7"), [&] {
                  return new TavSourcingRecommendationState(output, horizon, false, true, snapshot, lanes);
              }));
}

// The file of the other form is removed only when it is one: a pipe (or a device, as /dev/null) of
// that name stays. CSV form with a pipe at the XML path; XML form with a pipe at the CSV path.
TEST_F(PublishStateTest, SourcingLeavesPipesAndDevicesOfTheOtherFormInPlace)
{
    const PeriodHorizon horizon = Weeks(2);
    // mkfifo fails when the path already exists, so the pipe has to be made before the run.
    ASSERT_EQ(0, ::mkfifo(output.c_str(), 0600));
    ASSERT_EQ("ok", RunText(TwoSources("7"), [&] {
                  return new TavSourcingRecommendationState(output, horizon, false, true, snapshot, lanes);
              }));
    // The pipe is checked by its type and not read, because opening a pipe that has no writer
    // blocks.
    EXPECT_TRUE(std::filesystem::is_fifo(output));
    EXPECT_EQ(5u, statetest::SplitLines(ReadFile(dir + "/out.csv")).size());

    // Both paths are cleared for the swapped roles: the XML path must be free for an ordinary
    // file, and the CSV path must be free for mkfifo to succeed.
    std::filesystem::remove(output);
    std::filesystem::remove(dir + "/out.csv");
    ASSERT_EQ(0, ::mkfifo((dir + "/out.csv").c_str(), 0600));
    ASSERT_EQ("ok", RunText(TwoSources("7"), [&] {
                  return new TavSourcingRecommendationState(output, horizon, false, false, snapshot, lanes);
              }));
    EXPECT_TRUE(std::filesystem::is_fifo(dir + "/out.csv"));
    EXPECT_NE(std::string::npos, ReadFile(output).find("<originCode>10</originCode>"));
}

// CsvPath is static and works on the text of the path alone, so this test needs neither the
// fixture nor a directory.
TEST(SourcingCsvPath, EndingRule)
{
    // A ".xml" at the very end is replaced. Any other ending is kept and ".csv" is added to it, so
    // "Sourcing.xml.gz" loses nothing.
    EXPECT_EQ("/o/Sourcing.csv", TavSourcingRecommendationState::CsvPath("/o/Sourcing.xml"));
    EXPECT_EQ("/o/Sourcing.xml.gz.csv", TavSourcingRecommendationState::CsvPath("/o/Sourcing.xml.gz"));
    EXPECT_EQ("/o/out.csv", TavSourcingRecommendationState::CsvPath("/o/out"));
}

TEST_F(PublishStateTest, SourcingByteForByteAndTwoSmartDataSections)
{
    const PeriodHorizon horizon = Weeks(3);
    lanes[{"P1", "B1"}] = "L2";
    ASSERT_EQ("ok", RunFile(kPublish + "TavSourcingRecommendations.xml", [&] {
                  return new TavSourcingRecommendationState(output, horizon, false, false, snapshot, lanes);
              }));
    // The comparison has to come before the next run, which writes another publication to the same
    // output path.
    EXPECT_EQ(ReadFile(kPublish + "expected/sourcingRecommendation.xml"), ReadFile(output));

    // A second section rewrites the file with everything stored so far.
    const std::string two = Document("<planId>1</planId>", 4, Tuple({"1", "2009-01-05", "B1", "I1"}));
    // The second section goes in before the closing smartGraph tag, so both sections belong to one
    // graph.
    std::string xml = two.substr(0, two.rfind("</smartGraph>")) + "<smartData>" +
                      Tuple({"2", "2009-01-05", "B2", "I2"}) + "</smartData></smartGraph></tav-smart>";
    // With one period, each of the two tuples is a complete group by itself.
    const PeriodHorizon one = Weeks(1);
    ASSERT_EQ("ok", RunText(xml, [&] { return new TavProductionForecastState(output, one, false, snapshot); }));
    const std::string text = ReadFile(output);
    // B1 comes from the first section and B2 from the second; finding both shows that the later
    // write did not lose the earlier group.
    EXPECT_NE(std::string::npos, text.find("<branchCode>B1</branchCode>"));
    EXPECT_NE(std::string::npos, text.find("<branchCode>B2</branchCode>"));
}

}  // namespace
