// Publishing on a small model: the kind and file naming rules, the profile store and its file, the
// report list, the output paths of a plan, the settings written on exit, the publish status, the
// solution XML writer, the ERP CSV files against their golden copies, the uploader and connector
// flows with stand-in programs, and the external-profile chain.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/graphmode.h"
#include "console/hooks.h"
#include "console/log.h"
#include "console/processmanager.h"
#include "console/shell.h"
#include "script/xrnpublish.h"
#include "kernel/create.h"
#include "kernel/fieldvariants.h"
#include "kernel/lpindex.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "console/paths.h"
#include "match/querymanager.h"
#include "match/reportcommands.h"
#include "publish/erpcsv.h"
#include "publish/publishprofiles.h"
#include "publish/smartxml.h"
#include "scenario/riskmanager.h"
#include "symfile/filemanager.h"
#include "symfile/modelroots.h"
#include "kernel/tagtable.h"
#include "symfile/tests/symtest_util.h"
#include "console/tests/filesizelimit.h"

namespace fs = std::filesystem;

namespace {

// Only the address of this int is used: SetWindow hands it over as a main window pointer, so code
// that asks whether there is a window finds a non-null one. No window object stands behind it, so
// a test must not lead the program into calling a member through that pointer.
int g_windowStandIn = 0;

void SetWindow(bool on)
{
    // The cast is sound only as long as the pointer is compared with null and never followed.
    // Passing false puts the console state back, which SetUp and TearDown both do so that no test
    // starts with the window of the one before it.
    SetMainWindow(on ? reinterpret_cast<QORBQtMainWindow*>(&g_windowStandIn) : nullptr);
}

std::string ReadText(const fs::path& path)
{
    return symtest::ReadFileText(path);
}

void WriteText(const fs::path& path, const std::string& text, bool executable = false)
{
    // An output stream does not create folders, so the parent folders are made first. Tests can
    // therefore name deep paths such as "qem/start/FileUploader_TAV.bat" without preparing them.
    fs::create_directories(path.parent_path());
    // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
    // closes the file. The chmod below and any program or reader that follows thus meet the whole
    // text. Binary mode keeps "\r\n" in the batch files as given.
    std::ofstream(path, std::ios::binary) << text;
    if (executable)
        ::chmod(path.c_str(), 0755);
}

std::string Golden(const char* name)
{
    // TAV_TESTDATA_DIR is a macro set by the build. The golden copies are compared byte for byte,
    // so an intended change of a row format needs its golden file changed along with it.
    return ReadText(fs::path(TAV_TESTDATA_DIR) / "publish" / name);
}

// Replaces a text the model root owns. The field must hold null or memory from malloc, since the
// old text is given to free, and the new one is a strdup copy that the root owns from then on. A
// null value leaves the field null, which the tests use for a model without a plan.
void SetRootText(char*& field, const char* value)
{
    // The old text goes before the new one is copied, so value must not point into the field's own
    // text. The tests pass literals or unrelated strings.
    std::free(field);
    field = value ? strdup(value) : nullptr;
}

// Gives every test its own folder, log, model, environment variables and empty profile store. The
// store, the query manager, the graph mode, the hooks and the current root are process-wide, so
// whatever a test changes in them has to be put back by SetUp or TearDown, or by the test itself,
// or it shows up in the next test.
class PublishTest : public testing::Test {
protected:
    // Runs once, before the first test of the fixture, while SetUp runs before each. It holds the
    // tables and command registrations that the tests share and do not change, so a test that
    // altered one of them would alter it for the rest of the process.
    static void SetUpTestSuite()
    {
        symtest::InitModelTables();
        LPIndexTableInit(LPIndexDeclaration);
        BuildFieldListVariants();
        SSDataInit();
        CTDataInit();
        RegisterReportQueryCommands();
        RegisterPublishCommands();
        EnsureConsoleApplication();
    }

    void SetUp() override
    {
        // The process id keeps test programs running side by side out of each other's folders. A
        // folder of the same name can still be left from an aborted run, so it is removed before
        // it is made.
        dir_ = fs::temp_directory_path() / ("tavpublish_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        // QORBHOME is set to inst/a/b, two levels below the installation folder. The depth
        // matters: the output path tests expect plan folders at inst/data_store, which is where
        // two steps up from QORBHOME lead, and "../x" checks look for stray files just beside
        // them.
        fs::create_directories(dir_ / "inst" / "a" / "b");
        // The log of the test before is closed first, then a new one is opened inside this test's
        // folder. Log() reads exactly this file, so the messages a test searches are its own.
        CloseLogForTests();
        InitLog((dir_ / "t.log").c_str());
        qorbHome_ = (dir_ / "inst" / "a" / "b").string();
        setenv("QORBHOME", qorbHome_.c_str(), 1);
        setenv("QORBLOGDIR", (dir_ / "logs").c_str(), 1);
        // A value inherited from the developer's shell would hide the case without a settings
        // folder, which UserSettingsOnExit checks first.
        unsetenv("SETTINGSHOME");
        GraphModeManager::instance()->mode = kGraphModeFlow;
        CreateModelRoot(model_);
        SetCurrentModelRoot(model_);
        // The flag is on just around the load of the model and off again before any test body
        // runs. Tests that load a model later, such as the Report mode one, do so with it off.
        SetFirstPeriodReplaceable(true);
        symtest::LoadModelFile(model_, std::string(TAV_TESTDATA_DIR) + "/reports/model.sym");
        SetFirstPeriodReplaceable(false);
        ModelQueryManager::instance()->setMainRoot(model_);
        ModelQueryManager::instance()->setQueryOutputFileName(QString::fromStdString((dir_ / "t.smart").string()));
        SetModelPath(QString::fromStdString((dir_ / "models" / "m.sym").string()));
        // The store is one object for the whole process, so profiles, publish status and similar
        // state of the previous test would otherwise still be there; the tests count profiles from
        // zero.
        PublishProfileManager::instance()->resetForTests();
        // Assigning a default-constructed object drops the row sources another test may have set,
        // such as the alert rows of the ERP file test.
        PublishDataHooks() = PublishDataServiceHooks();
        SetWindow(false);
        XrnFlowMode = false;
    }

    void TearDown() override
    {
        // Undoes the global state before the model goes, since both the query manager and the
        // current root refer to the model. They are cleared first, so neither is left pointing at
        // a destroyed root.
        SetWindow(false);
        XrnFlowMode = false;
        PublishDataHooks() = PublishDataServiceHooks();
        ModelQueryManager::resetForTests();
        SetCurrentModelRoot(nullptr);
        DestroyModelRoot(model_);
        // The log file lies inside the folder removed at the end, so it is closed before the
        // removal.
        CloseLogForTests();
        // QEM_COMMON is set by StandInInstallation, SETTINGSHOME by the settings tests. JAVA_HOME
        // is not in this list: a test that checks it unsets it in its own body.
        for (const char* name : {"QORBHOME", "QORBLOGDIR", "SETTINGSHOME", "QEM_COMMON"})
            unsetenv(name);
        fs::remove_all(dir_);
    }

    // Reads the whole log written since SetUp, not just the newest part. A check that a message is
    // absent must therefore come before the step that causes it, and a test that needs the
    // messages of one step alone has to remember the size beforehand and cut there, as the script
    // loop test does.
    std::string Log() { return ReadText(dir_ / "t.log"); }

    PublishProfileManager* store() { return PublishProfileManager::instance(); }

    fs::path dir_;
    std::string qorbHome_;
    // Created in SetUp and destroyed in TearDown. A test may make another root the current one,
    // but has to set this one back before it destroys the other.
    Root* model_ = nullptr;
};

// The kind does not follow the last extension. "a.csv.xml" and "a.xml.csv" both give 1, so csv
// wins over xml in either order, and "a.smart.xml" gives 2. Case is ignored, an empty or unknown
// name gives 1, and the folder part counts too: "dir.csv/a.xml" is 1 although its file name ends
// in xml.
TEST_F(PublishTest, OutputKindFollowsTheFirstNamePartFound)
{
    const struct {
        const char* name;
        int kind;
    } cases[] = {{"a.csv.xml", 1}, {"a.smart.xml", 2}, {"A.XML", 3}, {"", 1},   {"a.txt", 1},
                 {"x.SMART", 2},   {"a.xml.csv", 1},   {"dir.csv/a.xml", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.kind, PublishFileKindOf(QString::fromUtf8(c.name))) << c.name;
}

TEST_F(PublishTest, PerReportFileNames)
{
    using M = PublishProfileManager;
    // The folder comes back with its closing slash, so a file name can be appended directly.
    // Without any slash the whole name is returned, not an empty text; a caller must not take the
    // result for a folder unchecked.
    EXPECT_EQ(QStringLiteral("/o/d/"), M::directoryOf(QStringLiteral("/o/d/x.csv")));
    EXPECT_EQ(QStringLiteral("x.csv"), M::directoryOf(QStringLiteral("x.csv")));
    EXPECT_EQ(QStringLiteral("/o/"), M::directoryOf(QStringLiteral("/o/")));
    // The report's base name ends at its first dot, so "/q/r1.v2.smt" becomes "r1", and the folder
    // comes from the output file. The next cases show the rest of the rule: the flag adds "_Temp"
    // before ".smt" for kind 2, a backslash separates folders as a slash does, and the unknown
    // kind 9 is named as csv.
    EXPECT_EQ(QStringLiteral("/o/r1.csv"), M::publishFileName(QStringLiteral("/o/x.csv"), QStringLiteral("/q/r1.v2.smt"), 1, false));
    EXPECT_EQ(QStringLiteral("/o/r1_Temp.smt"), M::publishFileName(QStringLiteral("/o/x.csv"), QStringLiteral("r1.smt"), 2, true));
    EXPECT_EQ(QStringLiteral("/o/r1.xml"), M::publishFileName(QStringLiteral("/o/x.xml"), QStringLiteral("q\\r1.smt"), 3, false));
    EXPECT_EQ(QStringLiteral("/o/r1.csv"), M::publishFileName(QStringLiteral("/o/x"), QStringLiteral("r1"), 9, false));
}

TEST_F(PublishTest, ProfilesFileRoundTrip)
{
    // The description holds a real line break here. In the file it must become the two characters
    // backslash and n, because a profile takes exactly one line there.
    ASSERT_TRUE(store()->addProfile(QStringLiteral("P1"), QStringLiteral("two\nlines"), QStringLiteral("/o/x.csv"), QString(),
                                    {}, QString(), true));
    // Profile names are case-sensitive: "p1" is accepted beside "P1", while the repeated "P1" and
    // the empty name below are refused. The script "/s/run" has no extension on purpose, as the
    // file and the record read back are expected to hold "/s/run.bat".
    ASSERT_TRUE(store()->addProfile(QStringLiteral("p1"), QStringLiteral("d"), QStringLiteral("/o/y.xml"),
                                    QStringLiteral("/s/run"), {QStringLiteral("/q/a.smt"), QStringLiteral("/q/b.smt")},
                                    QStringLiteral("P1"), false));
    EXPECT_FALSE(store()->addProfile(QStringLiteral("P1"), QString(), QStringLiteral("/o/z.csv"), QString(), {}, QString(), false));
    EXPECT_FALSE(store()->addProfile(QString(), QString(), QStringLiteral("/o/z.csv"), QString(), {}, QString(), false));
    store()->writeProfiles();
    // The whole file is compared, so the order of the keys, the empty values that are still
    // written, and the repeated <smartGraph> key per report are all part of the format that is
    // kept.
    EXPECT_EQ("addprofile <profileName> \"P1\" <profileDescription> \"two\\nlines\" <outputFile> \"/o/x.csv\" <scriptFile> \"\" "
              "<export> \"Yes\" <externalProfileName> \"\"\n"
              "addprofile <profileName> \"p1\" <profileDescription> \"d\" <outputFile> \"/o/y.xml\" <scriptFile> "
              "\"/s/run.bat\" <export> \"No\" <externalProfileName> \"P1\" <smartGraph> \"/q/a.smt\" <smartGraph> \"/q/b.smt\"\n",
              ReadText(fs::path(qorbHome_) / "tav.profiles"));
    store()->readProfiles();
    ASSERT_EQ(2u, store()->profiles().size());
    const PublishProfileRecord a = store()->getProfile(QStringLiteral("P1"));
    // Reading does not turn the two characters back into a line break. The description in memory
    // is thus "two", backslash, "n", "lines" after a reload, while it held a real line break
    // before; code that shows it has to cope with both forms.
    EXPECT_EQ(QStringLiteral("two\\nlines"), a.profileDescription);
    EXPECT_TRUE(a.smartGraphs.isEmpty());
    EXPECT_TRUE(a.exportFlag);
    const PublishProfileRecord b = store()->getProfile(QStringLiteral("p1"));
    EXPECT_EQ((QStringList{QStringLiteral("/q/a.smt"), QStringLiteral("/q/b.smt")}), b.smartGraphs);
    EXPECT_EQ(QStringLiteral("/s/run.bat"), b.scriptFile);
    EXPECT_EQ(QStringLiteral("P1"), b.externalProfileName);
    // An unknown name gives an empty record rather than a failure, so a caller sees the difference
    // only by looking at its fields.
    EXPECT_EQ(QString(), store()->getProfile(QStringLiteral("none")).outputFile);
}

TEST_F(PublishTest, ProfilesFileKeepsProfilesAfterBlankAndLongLines)
{
    // Long enough to exceed a line buffer of usual size. If the line were read in pieces, the
    // description would be cut and the rest taken for further lines, and profile C after it could
    // be lost.
    const std::string longText(5000, 'x');
    WriteText(fs::path(qorbHome_) / "tav.profiles",
              "addprofile <profileName> \"A\" <profileDescription> \"\" <outputFile> \"/o/a.csv\"\n"
              "\n   \n"
              "# a comment\n"
              "addprofile <profileName> \"B\" <profileDescription> \"" + longText + "\" <outputFile> \"/o/b.csv\"\n"
              "addprofile <profileName> \"C\" <profileDescription> \"\" <outputFile> \"/o/c.csv\" <scriptFile> \"\" "
              "<export> \"No\" <externalProfileName> \"\" <smartGraph> \"/q/c.smt\"\n"
              "addprofile <profileName> \"A\" <profileDescription> \"dup\" <outputFile> \"/o/a2.csv\"\n");
    store()->readProfiles();
    // Four addprofile lines give three profiles. The second "A" is dropped and the first one keeps
    // its place, as the output "/o/a.csv" shows below; blank lines, lines of blanks and comments
    // add nothing.
    ASSERT_EQ(3u, store()->profiles().size());
    EXPECT_EQ(QString::fromStdString(longText), store()->getProfile(QStringLiteral("B")).profileDescription);
    EXPECT_EQ(QStringLiteral("/o/a.csv"), store()->getProfile(QStringLiteral("A")).outputFile);
    EXPECT_EQ(QStringList{QStringLiteral("/q/c.smt")}, store()->getProfile(QStringLiteral("C")).smartGraphs);
    // Saving writes every profile back; none is lost.
    store()->writeProfiles();
    // The reload counts what really reached the file. Looking at the store right after the write
    // would also pass if the file had lost a profile.
    store()->readProfiles();
    EXPECT_EQ(3u, store()->profiles().size());
}

TEST_F(PublishTest, QuotesInProfileValuesAreRefused)
{
    // Writes the file of the empty store first, so that the comparison after the refused command
    // has a real former state to compare with.
    store()->writeProfiles();
    const std::string before = ReadText(fs::path(qorbHome_) / "tav.profiles");
    // The quote sits in the middle of the name. Values stand between double quotes in the profiles
    // file, so such a value would end early there: Q"1 would be read as Q followed by stray text.
    symtest::WordLine line({"addprofile", "<profileName>", "Q\"1", "<profileDescription>", "d", "<outputFile>", "o/x.csv",
                            "<scriptFile>", "", "<export>", "No", "<externalProfileName>", "", "<smartGraph>", "q/a.smt"});
    testing::internal::CaptureStderr();
    store()->execAddProfile(line.count(), line.data());
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("cannot hold a double quote"));
    EXPECT_EQ(before, ReadText(fs::path(qorbHome_) / "tav.profiles"));
    // The store itself refuses the quote as well, not just the command in front of it, which
    // covers callers that add a profile directly. Here the quotes are in the description: unlike a
    // line break, a quote is not allowed there either.
    EXPECT_FALSE(store()->addProfile(QStringLiteral("Q"), QStringLiteral("a \"b\""), QStringLiteral("/o/x.csv"), QString(),
                                     {}, QString(), false));
}

// A line break in a value other than the description would end the profile's line in the profiles
// file: the profile would be lost at the next reload and the rest of its line read as another. The
// store refuses it on add and change; the description keeps its line breaks (written as "\n").
TEST_F(PublishTest, LineBreaksInProfileValuesAreRefused)
{
    // Each case below puts a line break into exactly one column and keeps the others valid, so a
    // refusal can be put down to that column alone.
    const QString broken = QStringLiteral("a\nb");
    const QString out = QStringLiteral("/o/x.csv");
    const QStringList graphs{QStringLiteral("/q/a.smt")};
    // name | output | script | report | external profile
    const QString cases[][5] = {
        {broken, out, QString(), graphs[0], QString()},
        {QStringLiteral("N"), QStringLiteral("/o/a\nb.csv"), QString(), graphs[0], QString()},
        {QStringLiteral("N"), out, QStringLiteral("/s/a\nb.scr"), graphs[0], QString()},
        {QStringLiteral("N"), out, QString(), QStringLiteral("/q/a\nb.smt"), QString()},
        {QStringLiteral("N"), out, QString(), graphs[0], broken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c[0] + c[1] + c[2] + c[3] + c[4]).toStdString());
        EXPECT_FALSE(store()->addProfile(c[0], QString(), c[1], c[2], {c[3]}, c[4], false));
        // The refusal must come before the profile is stored. The next case would otherwise start
        // from a store that is no longer empty, and this check would fail for it too.
        EXPECT_TRUE(store()->profiles().empty());
    }
    ASSERT_TRUE(store()->addProfile(QStringLiteral("K"), QStringLiteral("two\nlines"), out, QString(), graphs,
                                    QString(), true));
    for (const auto& c : cases) {
        SCOPED_TRACE((c[0] + c[1] + c[2] + c[3] + c[4]).toStdString());
        // Only the first case renames the profile, to the broken name. The others pass "K" for
        // both names, so they are refused because of the broken value and not because of a name
        // that does not exist.
        EXPECT_FALSE(store()->modifyProfile(QStringLiteral("K"), c[0] == broken ? broken : QStringLiteral("K"), QString(),
                                            c[1], c[2], c[3], c[4], true));
    }
    ASSERT_TRUE(store()->writeProfiles());
    // Reloading from the file shows that none of the refused changes left a trace: one profile
    // remains, with its first output, report and export flag.
    store()->readProfiles();
    ASSERT_EQ(1u, store()->profiles().size());
    const PublishProfileRecord kept = store()->profiles().front();
    EXPECT_EQ(QStringLiteral("K"), kept.profileName);
    EXPECT_EQ(QStringLiteral("two\\nlines"), kept.profileDescription);
    EXPECT_EQ(out, kept.outputFile);
    EXPECT_EQ(graphs, kept.smartGraphs);
    EXPECT_TRUE(kept.exportFlag);
}

// A profiles file that cannot be written: the command that changed the store names the file and
// the reason and ends a flow batch as failed (the next command reloads the file, so the change
// would be lost without a word otherwise); the dialogs' writes name it too.
TEST_F(PublishTest, ProfilesFileThatCannotBeWrittenFailsTheCommand)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const fs::path file = fs::path(qorbHome_) / "tav.profiles";
    // /dev/full can be opened but fails each write with "No space left on device". A link under
    // the profile file's name thus gives a failure in the writing itself, without filling a disk
    // or changing access rights, which root would ignore.
    fs::create_symlink("/dev/full", file);
    const std::string reason = "could not write \"" + file.string() + "\": No space left on device";
    XrnFlowMode = true;
    symtest::WordLine add({"addprofile", "<profileName>", "B", "<outputFile>", "/o/b.csv", "<smartGraph>", "/q/b.smt"});
    testing::internal::CaptureStderr();
    // The command returns -1 in flow mode and tells the reason twice, on standard error and in the
    // log, both with the command's name in front. The direct write further down uses "publish
    // profiles: " as its prefix instead.
    EXPECT_EQ(-1, store()->execAddProfile(add.count(), add.data()));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("addprofile: " + reason));
    EXPECT_NE(std::string::npos, Log().find("addprofile: " + reason));
    ASSERT_EQ(1u, store()->profiles().size());  // kept in memory until the next reload
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store()->writeProfiles());
    testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, Log().find("publish profiles: " + reason));
    // The link is still a link, so the failed write neither removed it nor put a plain file in its
    // place.
    EXPECT_TRUE(fs::is_symlink(file));
}

TEST_F(PublishTest, ChangeAndModifyRules)
{
    ASSERT_TRUE(store()->addProfile(QStringLiteral("A"), QStringLiteral("d"), QStringLiteral("/o/a.csv"),
                                    QStringLiteral("/s/x.tav"), {QStringLiteral("/q/1.smt"), QStringLiteral("/q/2.smt")},
                                    QStringLiteral("E"), true));
    ASSERT_TRUE(store()->addProfile(QStringLiteral("B"), QString(), QStringLiteral("/o/b.csv"), QString(), {}, QString(), false));
    // The change commands below reload the profiles file before they work, so profiles that exist
    // just in memory would be unknown to them. The test writes first and reads again after each
    // command for the same reason.
    store()->writeProfiles();
    // Renaming to a name another profile has is refused, and so is changing a profile that does
    // not exist. In neither case may the store change, since the rename below still expects the
    // fields of A as they were added.
    EXPECT_FALSE(store()->modifyProfile(QStringLiteral("A"), QStringLiteral("B"), QString(), QString(), QString(), QString(),
                                        QString(), false));
    EXPECT_FALSE(store()->modifyProfile(QStringLiteral("Z"), QStringLiteral("Y"), QString(), QString(), QString(), QString(),
                                        QString(), false));
    // Only the names: a rename that keeps every other field.
    symtest::WordLine rename({"changeprofile", "<oldProfileName>", "A", "<newProfileName>", "A2"});
    store()->execChangeProfile(rename.count(), rename.data());
    store()->readProfiles();
    const PublishProfileRecord r = store()->getProfile(QStringLiteral("A2"));
    EXPECT_EQ(QStringLiteral("d"), r.profileDescription);
    EXPECT_EQ(QStringLiteral("/o/a.csv"), r.outputFile);
    EXPECT_EQ(QStringLiteral("/s/x.tav"), r.scriptFile);
    EXPECT_EQ((QStringList{QStringLiteral("/q/1.smt"), QStringLiteral("/q/2.smt")}), r.smartGraphs);
    EXPECT_EQ(QStringLiteral("E"), r.externalProfileName);
    EXPECT_TRUE(r.exportFlag);
    // A new first report, an emptied description, the export flag off.
    symtest::WordLine change({"changeprofile", "<oldProfileName>", "A2", "<newProfileName>", "A2", "<newSmartGraphToPublish>",
                              "/q/9.smt", "<newProfileDescription>", "", "<newExport>", "No"});
    store()->execChangeProfile(change.count(), change.data());
    store()->readProfiles();
    const PublishProfileRecord c = store()->getProfile(QStringLiteral("A2"));
    EXPECT_EQ((QStringList{QStringLiteral("/q/9.smt"), QStringLiteral("/q/2.smt")}), c.smartGraphs);
    EXPECT_TRUE(c.profileDescription.isEmpty());
    EXPECT_FALSE(c.exportFlag);
    testing::internal::CaptureStderr();
    symtest::WordLine taken({"changeprofile", "<oldProfileName>", "A2", "<newProfileName>", "B"});
    store()->execChangeProfile(taken.count(), taken.data());
    symtest::WordLine missing({"changeprofile", "<oldProfileName>", "Z", "<newProfileName>", "Y"});
    // Both refusals land in one captured text, so the messages have to name the profile they are
    // about. For a taken name that is the new one, for an unknown profile the old one.
    store()->execChangeProfile(missing.count(), missing.data());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("Profile name \"B\" already exists."));
    EXPECT_NE(std::string::npos, err.find("Profile name \"Z\" does not exist."));
}

TEST_F(PublishTest, ReportListSwapsReportFilesForStorageCoverModels)
{
    // The list has a second line for r.smt, which must not override the first, and a line for
    // s.smt without a variant for the local kind. The last line has no known key and is passed
    // over.
    WriteText(fs::path(qorbHome_) / "tavReportList.txt",
              "# variants\n"
              "<orig> r.smt <storageCover> rCover.smt <storageCoverLocal> rLocal.smt\n"
              "<orig> r.smt <storageCover> other.smt <storageCoverLocal> other.smt\n"
              "<orig> s.smt <storageCover> sCover.smt\n"
              "other line\n");
    const std::string profiles =
        "addprofile <profileName> \"A\" <profileDescription> \"\" <outputFile> \"/o/a.csv\" <scriptFile> \"\" "
        "<export> \"No\" <externalProfileName> \"\" <smartGraph> \"/q/r.smt\" <smartGraph> \"s.smt\" <smartGraph> \"/q/t.smt\"\n";
    WriteText(fs::path(qorbHome_) / "tav.profiles", profiles);
    // The model's storage type picks the column, without regard to case, and just the file name is
    // swapped: "/q/r.smt" becomes "/q/rLocal.smt" with its folder kept. s.smt stays for the local
    // type because its line has no such column, "stor" matches no column at all, and t.smt is not
    // listed.
    const struct {
        const char* type;
        QStringList graphs;
    } cases[] = {
        {"storageCoverLocal", {QStringLiteral("/q/rLocal.smt"), QStringLiteral("s.smt"), QStringLiteral("/q/t.smt")}},
        {"StorageCover", {QStringLiteral("/q/rCover.smt"), QStringLiteral("sCover.smt"), QStringLiteral("/q/t.smt")}},
        {"stor", {QStringLiteral("/q/r.smt"), QStringLiteral("s.smt"), QStringLiteral("/q/t.smt")}},
    };
    for (const auto& c : cases) {
        // The type is set before the read because the names are swapped while the profiles are
        // read. Changing the type afterwards would leave the old variants in the store until the
        // next read.
        SetRootText(model_->storageNodeType, c.type);
        store()->readProfiles();
        EXPECT_EQ(c.graphs, store()->getProfile(QStringLiteral("A")).smartGraphs) << c.type;
        // Saved again (as every profile command and the publish dialog do), the file keeps the
        // report names it had, so the next model gets the variants of its own storage kind.
        ASSERT_TRUE(store()->writeProfiles());
        EXPECT_EQ(profiles, ReadText(fs::path(qorbHome_) / "tav.profiles")) << c.type;
    }
    // A report chosen anew for the profile is written as chosen; the others keep their names.
    SetRootText(model_->storageNodeType, "storageCover");
    store()->readProfiles();
    // Passing the variant that the store shows already is not a new choice, so it alone would
    // leave "/q/r.smt" in the file. The second call brings a really new report, and just that one
    // is written: s.smt keeps its own name in the file although the store shows sCover.smt.
    ASSERT_TRUE(store()->modifyProfile(QStringLiteral("A"), QStringLiteral("A"), QString(), QString(), QString(),
                                       QStringLiteral("/q/rCover.smt"), QString(), false));
    ASSERT_TRUE(store()->modifyProfile(QStringLiteral("A"), QStringLiteral("A"), QString(), QString(), QString(),
                                       QStringLiteral("/q/new.smt"), QString(), false));
    ASSERT_TRUE(store()->writeProfiles());
    std::string changed = profiles;
    // The 8 is the length of "/q/r.smt", so exactly the first report name is exchanged in the
    // expected text.
    changed.replace(changed.find("/q/r.smt"), 8, "/q/new.smt");
    EXPECT_EQ(changed, ReadText(fs::path(qorbHome_) / "tav.profiles"));
    // Lines of at most 2047 characters are read (with either line end); a longer one ends the reading.
    const std::string comment2047 = "#" + std::string(2046, 'x');
    WriteText(fs::path(qorbHome_) / "tavReportList.txt",
              comment2047 + "\n" + comment2047 + "\r\n<orig> r.smt <storageCover> rCover.smt\n#" + std::string(2047, 'x') +
                  "\n<orig> s.smt <storageCover> sCover.smt\n");
    WriteText(fs::path(qorbHome_) / "tav.profiles", profiles);
    store()->readProfiles();
    EXPECT_EQ((QStringList{QStringLiteral("/q/rCover.smt"), QStringLiteral("s.smt"), QStringLiteral("/q/t.smt")}),
              store()->getProfile(QStringLiteral("A")).smartGraphs);
}

TEST_F(PublishTest, OutputPathOfAPlan)
{
    // With a plan id the folder of a given output is replaced and just its file name is kept:
    // "/else/x.csv" ends up as x.csv in the model's folder, or in the plan folder when there is a
    // window.
    SetRootText(model_->planId, "PL1");
    // Console: the model file's folder.
    ASSERT_TRUE(store()->addProfile(QStringLiteral("C"), QString(), QStringLiteral("/else/x.csv"), QString(), {}, QString(), false));
    EXPECT_EQ(QString::fromStdString((dir_ / "models" / "x.csv").string()), store()->getProfile(QStringLiteral("C")).outputFile);
    // Windows up: the plan folder under data_store, made when missing.
    SetWindow(true);
    ASSERT_TRUE(store()->addProfile(QStringLiteral("W"), QString(), QStringLiteral("/else/y.csv"), QString(), {}, QString(), false));
    EXPECT_EQ(QString::fromStdString((dir_ / "inst" / "data_store" / "PL1" / "y.csv").string()),
              store()->getProfile(QStringLiteral("W")).outputFile);
    EXPECT_TRUE(fs::is_directory(dir_ / "inst" / "data_store" / "PL1"));
    // A PlanId that is no folder name never becomes a path: the installation folder is used.
    SetRootText(model_->planId, "../x");
    ASSERT_TRUE(store()->addProfile(QStringLiteral("U"), QString(), QStringLiteral("/else/z.csv"), QString(), {}, QString(), false));
    EXPECT_EQ(QString::fromStdString(qorbHome_ + "/z.csv"), store()->getProfile(QStringLiteral("U")).outputFile);
    // inst/x is where data_store/../x leads. Its absence shows that no folder was made from the
    // plan id before the id was refused.
    EXPECT_FALSE(fs::exists(dir_ / "inst" / "x"));
    EXPECT_NE(std::string::npos, Log().find("Failed to Publish: Directory"));
    // Read from the profiles file for a model of a plan, the output lands in the plan folder, and a
    // save (any profile command, or closing the publish dialog) keeps the file's own output, so a
    // model without that plan publishes where the file says.
    SetRootText(model_->planId, "PL1");
    const std::string line = "addprofile <profileName> \"F\" <profileDescription> \"\" <outputFile> \"/else/v.csv\" "
                             "<scriptFile> \"\" <export> \"No\" <externalProfileName> \"\"\n";
    WriteText(fs::path(qorbHome_) / "tav.profiles", line);
    // The same file is read once with a window and once without. The store shows two different
    // folders, but the file written back must be the same text both times, so the folder that was
    // worked out must never replace the one the user wrote.
    for (bool window : {true, false}) {
        SetWindow(window);
        store()->readProfiles();
        EXPECT_EQ(QString::fromStdString(
                      ((window ? dir_ / "inst" / "data_store" / "PL1" : dir_ / "models") / "v.csv").string()),
                  store()->getProfile(QStringLiteral("F")).outputFile);
        ASSERT_TRUE(store()->writeProfiles());
        EXPECT_EQ(line, ReadText(fs::path(qorbHome_) / "tav.profiles")) << window;
    }
    // Without a plan nothing is replaced, and the output is used as the file names it. This is the
    // case that would suffer if a save had stored the plan folder.
    SetRootText(model_->planId, nullptr);
    store()->readProfiles();
    EXPECT_EQ(QStringLiteral("/else/v.csv"), store()->getProfile(QStringLiteral("F")).outputFile);
    // An output chosen anew is written as chosen.
    SetRootText(model_->planId, "PL1");
    store()->readProfiles();
    // The caller hands back the output the store shows, as a dialog does whose field was not
    // touched. That counts as no change, so the file keeps "/else/v.csv" and does not take over
    // the folder of the plan. The next call passes "/new/w.csv", which differs, and is written as
    // given.
    ASSERT_TRUE(store()->modifyProfile(QStringLiteral("F"), QStringLiteral("F"), QString(),
                                       store()->getProfile(QStringLiteral("F")).outputFile, QString(), QString(),
                                       QString(), false));
    ASSERT_TRUE(store()->writeProfiles());
    EXPECT_EQ(line, ReadText(fs::path(qorbHome_) / "tav.profiles"));
    ASSERT_TRUE(store()->modifyProfile(QStringLiteral("F"), QStringLiteral("F"), QString(), QStringLiteral("/new/w.csv"),
                                       QString(), QString(), QString(), false));
    ASSERT_TRUE(store()->writeProfiles());
    std::string changed = line;
    // "/else/v.csv" has 11 characters, so the replacement covers the output path and leaves the
    // closing quote in place.
    changed.replace(changed.find("/else/v.csv"), 11, "/new/w.csv");
    EXPECT_EQ(changed, ReadText(fs::path(qorbHome_) / "tav.profiles"));
}

TEST_F(PublishTest, UserSettingsOnExit)
{
    // The preconditions are met one after the other, and each step expects the message of the
    // first one still open: no SETTINGSHOME, then an empty plan id, then success. The log keeps
    // the earlier messages, so each search has to use a text of its own.
    EXPECT_FALSE(store()->publishUserSettingsOnExit(true));
    EXPECT_NE(std::string::npos, Log().find("Corrupted installation"));
    const fs::path home = dir_ / "settings";
    fs::create_directories(home);
    setenv("SETTINGSHOME", home.c_str(), 1);
    EXPECT_FALSE(store()->publishUserSettingsOnExit(true));
    EXPECT_NE(std::string::npos, Log().find("PlanId is empty"));
    SetRootText(model_->planId, "PL1");
    // The argument chooses the form of the file: true gives settings.imp.gz here, while the Report
    // mode test passes false and reads a plain settings.imp.
    EXPECT_TRUE(store()->publishUserSettingsOnExit(true));
    EXPECT_TRUE(fs::exists(home / "PL1" / "settings.imp.gz"));
    // The plan id becomes a folder name below SETTINGSHOME, so it must be one plain name. "../x"
    // would lead to dir_/x, "a/b" would make a nested folder and ".." would be the parent itself;
    // the two checks after the loop look at just those places.
    for (const char* bad : {"../x", "a/b", ".."}) {
        SetRootText(model_->planId, bad);
        EXPECT_FALSE(store()->publishUserSettingsOnExit(false)) << bad;
    }
    EXPECT_FALSE(fs::exists(dir_ / "x"));
    EXPECT_FALSE(fs::exists(home / "a"));
    // A plan folder that is a link out of SETTINGSHOME is refused too.
    fs::create_directories(dir_ / "outside");
    // The name "PL2" is harmless here and the folder exists, so a check of the name alone would
    // accept it. Only looking at where the link leads shows that the settings would land outside
    // SETTINGSHOME.
    fs::create_directory_symlink(dir_ / "outside", home / "PL2");
    SetRootText(model_->planId, "PL2");
    EXPECT_FALSE(store()->publishUserSettingsOnExit(false));
    EXPECT_FALSE(fs::exists(dir_ / "outside" / "settings.imp"));
}

// Exiting in Report mode publishes the model's settings, not those of the report query's pattern
// that the window shows.
TEST_F(PublishTest, UserSettingsOnExitAreTheModelsInReportMode)
{
    const fs::path home = dir_ / "settings";
    fs::create_directories(home);
    setenv("SETTINGSHOME", home.c_str(), 1);
    SetRootText(model_->planId, "PL1");
    Root* pattern = nullptr;
    CreateModelRoot(pattern);
    // Makes the pattern the current root before it is loaded, and leaves the fixture's model as
    // the main root of the query manager. The publish has to take the settings from that main
    // root, although everything that asks for the current root gets the pattern.
    SetCurrentModelRoot(pattern);
    symtest::LoadModelFile(pattern, std::string(TAV_TESTDATA_DIR) + "/reports/model.sym");
    SetRootText(pattern->planId, "PATTERN");
    // Both roots are loaded from the same file and would give the same settings, so the pattern's
    // nodes are marked: an x of 7777 in the output would show that the wrong root was written. The
    // casts walk the node list through its Link part, which therefore has to lie at the start of a
    // Node.
    for (Node* n = pattern->topGraph->firstNode; n; n = reinterpret_cast<Node*>(reinterpret_cast<Link*>(n)->next))
        n->x = 7777;
    GraphModeManager::instance()->mode = kGraphModeReport;
    EXPECT_TRUE(store()->publishUserSettingsOnExit(false));
    GraphModeManager::instance()->mode = kGraphModeFlow;
    // The publish may switch roots while it works, but has to leave the one it found. The window
    // would otherwise go on with another model than the one it shows.
    EXPECT_EQ(CurrentModelRoot(), pattern);
    EXPECT_FALSE(fs::exists(home / "PATTERN"));
    const std::string text = ReadText(home / "PL1" / "settings.imp");
    EXPECT_NE(std::string::npos, text.find("nodePosition <name> \"S2\" <integrationId> \"undefined\" <x> 10 <y> 60"))
        << text;
    EXPECT_EQ(std::string::npos, text.find("7777")) << text;
    // The pattern is still the current root at this point. The fixture's model is made current
    // again before the pattern is destroyed, so the current root never points at freed memory.
    SetCurrentModelRoot(model_);
    DestroyModelRoot(pattern);
}

TEST_F(PublishTest, OnlyTheCancelStatusIsTold)
{
    // These two values must stay silent and come first, since the log is cumulative and the
    // message for -202 would remain in it. The uploader's exit code 54 is the one that is mapped
    // to -202; 0 and 3 pass through unchanged.
    store()->setPublishStatus(-5);
    store()->setPublishStatus(0);
    EXPECT_EQ(std::string::npos, Log().find("canceled"));
    store()->setPublishStatus(-202);
    EXPECT_EQ(-202, store()->publishStatus());
    EXPECT_NE(std::string::npos, Log().find("Publish is canceled by user during uploading to server."));
    EXPECT_EQ(-202, UploaderExitCode(54));
    EXPECT_EQ(0, UploaderExitCode(0));
    EXPECT_EQ(3, UploaderExitCode(3));
}

// The smart output of a run: names and values with markup characters, two rows with an empty sixth
// field and the same key fields (one tuple), two identical rows with a sixth field (two tuples).
const char kSmart[] =
    "# Start of output for smart graph: /q/a&b.smt\n"
    "# addroot <supplyPlanName> \"S<1>\" <demandPlanName> \"D&1\" <planId> \"PL\" <description> \"one & two\\nthree\"\n"
    "FieldNames:Name<1>\tQty&\tA\tB\tC\tD\tE\t\n"
    "FieldTypes:String\tNumber\tString\tString\tString\tString\tString\t\n"
    "PeriodValues:P1\tP2\t\n"
    "x<y\t1\tk1\tk2\tk3\t\"\"\tz\t### addnode <name> \"x<y\"\n"
    "dup\t1\tk1\tk2\tk3\t\"\"\tz\t### addnode\n"
    "v\t3\tk1\tk2\tk3\tne\tz\t### addnode\n"
    "v\t3\tk1\tk2\tk3\tne\tz\t### addnode\n"
    "# End of output for smart graph: /q/a&b.smt\n";

// The creation date is the time of the run, so it is cut out before the document is compared as a
// whole. If one of the two tags is absent, the text comes back unchanged and the comparison shows
// it.
std::string WithoutCreationDate(std::string text)
{
    const size_t at = text.find("<creationDate>");
    const size_t end = text.find("</creationDate>\n");
    // 16 is the length of the closing tag with its line end: 15 characters and the "\n". The whole
    // line goes, so no blank line is left in the compared text.
    if (at != std::string::npos && end != std::string::npos)
        text.erase(at, end + 16 - at);
    return text;
}

TEST_F(PublishTest, SolutionXmlEscapesAndDropsDuplicateKeys)
{
    WriteText(dir_ / "in.smart", kSmart);
    SmartXmlWriter writer;
    ASSERT_TRUE(writer.convert(QString::fromStdString((dir_ / "in.smart").string()),
                               QString::fromStdString((dir_ / "out.xml").string())));
    const std::string xml = ReadText(dir_ / "out.xml");
    // Checked separately, because the comparison below removes the date and would also pass if
    // convert had never written one.
    EXPECT_NE(std::string::npos, xml.find("<creationDate>"));
    const std::string tuple = "<f3>k1</f3>\n<f4>k2</f4>\n<f5>k3</f5>\n";
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tav-smart version=\"12.2\">\n"
              "<smartGraph> /q/a&amp;b.smt\n</smartGraph>\n"
              "<supplyPlanName>S&lt;1&gt;</supplyPlanName>\n<demandPlanName>D&amp;1</demandPlanName>\n"
              "<planId>PL</planId>\n<description>one &amp; two\nthree</description>\n"
              "<numberOfFields>7</numberOfFields>\n<fieldNames><f1 name=\"Name&lt;1&gt;\"/>\n<f2 name=\"Qty&amp;\"/>\n"
              "<f3 name=\"A\"/>\n<f4 name=\"B\"/>\n<f5 name=\"C\"/>\n<f6 name=\"D\"/>\n<f7 name=\"E\"/>\n</fieldNames>\n"
              "<smartData>\n"
              "<tuple>\n<f1>x&lt;y</f1>\n<f2>1</f2>\n" + tuple + "<f6></f6>\n<f7>z</f7>\n</tuple>\n"
              "<tuple>\n<f1>v</f1>\n<f2>3</f2>\n" + tuple + "<f6>ne</f6>\n<f7>z</f7>\n</tuple>\n"
              "<tuple>\n<f1>v</f1>\n<f2>3</f2>\n" + tuple + "<f6>ne</f6>\n<f7>z</f7>\n</tuple>\n"
              "</smartData>\n</tav-smart>",
              WithoutCreationDate(xml));
}

TEST_F(PublishTest, SolutionXmlFailures)
{
    // One writer serves all the conversions of this test, so the reason of a failure has to be set
    // anew by each call. convert clears it at its start.
    SmartXmlWriter writer;
    auto convert = [&](const std::string& input) {
        WriteText(dir_ / "in.smart", input);
        return writer.convert(QString::fromStdString((dir_ / "in.smart").string()),
                              QString::fromStdString((dir_ / "out.xml").string()));
    };
    // A row shorter or longer than the field names: no document cut at it is put in place, a former
    // one stays, and the reason is told.
    WriteText(dir_ / "out.xml", "the former document\n");
    // Two field names are expected. The first row holds one value and the second three, once the
    // text from the tab and "###" on is cut off. A good row comes before either of them, so part
    // of the document is already written when the mismatch is found, and convert has to discard it
    // explicitly.
    for (const char* row : {"v\t### c\n", "v\tw\tx\t### c\n"}) {
        EXPECT_FALSE(convert(std::string("# Start of output for smart graph: r\nFieldNames:A\tB\t\nv\tw\t### c\n") + row))
            << row;
        EXPECT_EQ("the former document\n", ReadText(dir_ / "out.xml")) << row;
        EXPECT_EQ("Data does not match fields", writer.writeFailure()) << row;
    }
    // Searches the folder for a leftover of the discarded document. It would carry "out" in its
    // name beside out.xml, so the loop allows that one name and reports any other.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_TRUE(entry.path().filename().string().find("out") == std::string::npos ||
                    entry.path().filename() == "out.xml")
            << entry.path();
    // No rows: an empty data element; no names either: zero fields.
    EXPECT_TRUE(convert("# Start of output for smart graph: r\n# End of output for smart graph: r\n"));
    EXPECT_NE(std::string::npos,
              ReadText(dir_ / "out.xml").find("<numberOfFields>0</numberOfFields>\n<fieldNames></fieldNames>\n<smartData></smartData>\n</tav-smart>"));
    // A long row with many fields is read whole.
    std::string names = "FieldNames:", row;
    // 300 fields of 20 letters and a tab make a row of 6000 characters and 300 tabs. The last tab
    // and the "###" appended below form the mark that ends the values, so the row has 300 fields
    // and not 301. The names end with a tab too, whose empty last piece is not counted.
    for (int i = 0; i < 300; ++i) {
        names += "n" + std::to_string(i) + "\t";
        row += std::string(20, 'v') + "\t";
    }
    EXPECT_TRUE(convert("# Start of output for smart graph: r\n" + names + "\n" + row + "### c\n"));
    EXPECT_NE(std::string::npos, ReadText(dir_ / "out.xml").find("<f300>vvvvvvvvvvvvvvvvvvvv</f300>"));
    // Missing input: false, the output left empty.
    EXPECT_FALSE(writer.convert(QString::fromStdString((dir_ / "none.smart").string()),
                                QString::fromStdString((dir_ / "empty.xml").string())));
    EXPECT_EQ("", ReadText(dir_ / "empty.xml"));
    // The folder no/dir does not exist and convert does not make it, so the output cannot be
    // opened. The input is readable here, which leaves the output as the sole cause.
    EXPECT_FALSE(writer.convert(QString::fromStdString((dir_ / "in.smart").string()),
                                QString::fromStdString((dir_ / "no" / "dir" / "x.xml").string())));
}

// A document that cannot be written whole: false with the system's reason, and a former file stays
// whole with no temporary file beside it (a file size limit stops the writes part way, as a disk that
// fills up; /dev/full fails every write). Other failures name no write failure.
TEST_F(PublishTest, SolutionXmlThatCannotBeWrittenKeepsTheFormerFile)
{
    WriteText(dir_ / "in.smart", kSmart);
    const QString in = QString::fromStdString((dir_ / "in.smart").string());
    // The output gets a folder of its own, so that one entry in it means that just the former
    // document is there and no temporary file.
    fs::create_directories(dir_ / "x");
    const fs::path former = dir_ / "x" / "out.xml";
    WriteText(former, "the former document\n");
    SmartXmlWriter writer;
    bool converted = false;
    {
        // The limit holds for the whole process, so it lives in a small block and is lifted before
        // the checks, which may write output themselves. The result is kept in a variable for that
        // reason. 100 bytes are less than the document needs, so writing starts and then fails
        // part way.
        FileSizeLimit limit(100);
        converted = writer.convert(in, QString::fromStdString(former.string()));
    }
    EXPECT_FALSE(converted);
    EXPECT_EQ("File too large", writer.writeFailure());
    EXPECT_EQ("the former document\n", ReadText(former));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(dir_ / "x"), fs::directory_iterator()));
    if (fs::exists("/dev/full")) {
        // Here the target itself is a device behind a link. The failure must be told as for a
        // plain file, and the link must not be replaced by a file, which the last check of this
        // block confirms.
        fs::create_symlink("/dev/full", dir_ / "x" / "full.xml");
        EXPECT_FALSE(writer.convert(in, QString::fromStdString((dir_ / "x" / "full.xml").string())));
        EXPECT_EQ("No space left on device", writer.writeFailure());
        EXPECT_TRUE(fs::is_symlink(dir_ / "x" / "full.xml"));
    }
    // The next document that can be written replaces the former one and clears the failure.
    EXPECT_TRUE(writer.convert(in, QString::fromStdString(former.string())));
    EXPECT_EQ("", writer.writeFailure());
    EXPECT_NE(std::string::npos, ReadText(former).find("</tav-smart>"));
    // The output could be opened and just the input is absent. convert returns false with an empty
    // reason then, and that is how a caller tells an unreadable input from a document that could
    // not be written.
    EXPECT_FALSE(writer.convert(QString::fromStdString((dir_ / "none.smart").string()),
                                QString::fromStdString(former.string())));
    EXPECT_EQ("", writer.writeFailure());
}

// The ERP files with fixed values through the row walks.
ErpModelValues FixedModel()
{
    ErpModelValues m;
    m.planId = "PL1";
    m.periodType = 2;
    m.solved = true;
    m.periodNames = {"2024-01-01", "2024-01-08"};
    m.periodEnds = {"2024-01-08", "2024-01-15"};
    m.periodDays = {7, 7};
    return m;
}

// Has the signature of the alertRows hook, so the same rows serve the golden comparison and the
// test of the whole file. The first row is also spelled out in that test; a change here needs both
// expectations changed.
void AlertRows(const std::function<void(const AlertCsvValues&)>& row)
{
    AlertCsvValues a;
    // Demand with an empty field 1: zone from it (empty), ids -1.
    a.category = 0;
    a.nodeId = "^^7:8";
    a.commodityId = "5:77";
    // Large and small numbers show the output format: 1234567 comes out as 1.23457e+06, with six
    // significant digits. The next row uses 0.000012345 for the other end of the range.
    a.quantity = 1234567;
    a.percentage = 12.5;
    a.violationCode = 150;
    row(a);
    // Demand with a zone id.
    a.nodeId = "x^3:9^1:2";
    // This row does not reset the record first, so category, item and percentage are carried over
    // from the row above. The later rows start from a fresh AlertCsvValues and set what they need.
    a.zoneId = "Z1";
    a.violationCode = 151;
    a.quantity = 0.000012345;
    row(a);
    // Manufacturing on a Crew: ids from field 1, item part 0, department before "-Time".
    a = AlertCsvValues();
    a.category = 2;
    a.nodeType = "Crew";
    a.nodeId = "a^11:22^33:44";
    a.commodityId = "66:120-Time";
    a.violationCode = 170;
    a.quantity = 5;
    a.percentage = 100;
    // Selects the second period. The rows before it keep the default index, so a writer that
    // ignored the index would show the wrong dates here.
    a.periodIndex = 1;
    row(a);
    // Supply: instance from field 3, department from field 2.
    a = AlertCsvValues();
    a.category = 4;
    a.nodeId = "a^b^55:66^77:88";
    a.commodityId = "1:2";
    a.violationCode = 200;
    row(a);
    // Other category with a non-numeric instance: -1 ids, zone = field 1.
    a = AlertCsvValues();
    a.category = 5;
    a.nodeId = "a^zone^x:y";
    a.commodityId = "1:2";
    row(a);
}

TEST_F(PublishTest, ErpRowsMatchTheirGoldenFiles)
{
    const ErpModelValues model = FixedModel();
    // The golden name serves twice: as the file in the test data and as the name of the file
    // written in the test's folder, so the two cannot be mixed up in a failure message.
    struct Case {
        const char* golden;
        std::function<void(SaveFileManager*)> write;
    } cases[] = {
        {"alerts_rows.csv", [&](SaveFileManager* m) { AlertRows([&](const AlertCsvValues& a) { WriteAlertsCsvRows(model, a, m); }); }},
        {"kpis_rows.csv",
         [&](SaveFileManager* m) {
             // The KPI values arrive as one finished text with its own quotes and a leading comma,
             // and the writer adds it to the row as it stands. Quoting is thus up to whoever
             // builds that text. The next call passes an empty text, which gives a row without any
             // values.
             WriteKpisCsvRow(model, "Base", ",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"-23453\",\"8\",\"Z\",\"2024-01-08\",\"1.5\",\"2.5\",\"3.5\",\"4.5\",\"99\"", m);
             WriteKpisCsvRow(model, "Base", "", m);
             ErpModelValues solved = model;
             // A model with a solved scenario uses that name in place of the "Base" passed to the
             // call; the quote test below shows the same with its own scenario name.
             solved.solvedScenario = "Solved";
             solved.periodType = 3;
             WriteKpisCsvRow(solved, "Base", ",\"x\"", m);
         }},
        {"travel_rows.csv",
         [&](SaveFileManager* m) {
             WriteItemTravelDistanceCsvRow(model, "12:34", "Truck", 0, 120.5, m);
             // "ab:" has an instance that is no number and an empty item, and the call uses the
             // second period. The last call covers a model that is not solved.
             WriteItemTravelDistanceCsvRow(model, "ab:", "Rail", 1, 3, m);
             ErpModelValues unsolved = model;
             unsolved.solved = false;
             WriteItemTravelDistanceCsvRow(unsolved, "1:2", "Air", 0, 1, m);
         }},
        {"buckets_rows.csv",
         [&](SaveFileManager* m) {
             WriteBucketsCsvRows(model, m);
             ErpModelValues monthly = model;
             monthly.periodType = 3;
             monthly.periodNames = {"Jan"};
             monthly.periodEnds = {"Feb"};
             monthly.periodDays = {0};
             // An empty plan id and a period of zero days are both still written as a row, so the
             // golden file holds one line for this model.
             monthly.planId.clear();
             WriteBucketsCsvRows(monthly, m);
         }},
    };
    for (Case& c : cases) {
        const fs::path path = dir_ / c.golden;
        std::unique_ptr<SaveFileManager> manager = CreateSaveFileManager(path.c_str());
        ASSERT_TRUE(manager->isOpen());
        c.write(manager.get());
        // The file counts as finished only after a successful commit, so the comparison waits for
        // it.
        ASSERT_TRUE(manager->commit());
        EXPECT_EQ(Golden(c.golden), ReadText(path)) << c.golden;
    }
}

// The rows of a CSV text as a CSV reader takes them: double-quoted fields, a doubled quote inside
// one, commas and line ends inside quotes kept.
std::vector<std::vector<std::string>> CsvRecords(const std::string& text)
{
    // Starts with one open record, and each line end closes a record and opens the next. The text
    // must end with a line end, because a field is added only by a comma or a line end. The empty
    // record opened after the last one is dropped at the end.
    std::vector<std::vector<std::string>> records(1);
    std::string field;
    // quoted tells whether the position is inside quotes. any tells that the current field has
    // begun, even if it is still empty, so "" before a line end counts as a field while a blank
    // line gives none.
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one and both characters are used up. For
            // "7""7" the reader takes 7, then the pair as one quote, then 7, and the single quote
            // after that ends the field, giving 7"7.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = any = true;
        } else if (c == ',') {
            // A comma ends the field even when it is empty. The written rows end with a comma
            // before the line end, so their records end with an empty field, which is why each
            // expected row below closes with "".
            records.back().push_back(field), field.clear(), any = false;
        } else if (c == '\n') {
            // A comma before the line end leaves an empty last field, as a CSV reader gives it.
            if (any || !field.empty() || !records.back().empty())
                records.back().push_back(field);
            field.clear(), any = false;
            records.emplace_back();
        } else {
            field += c, any = true;
        }
    }
    if (records.back().empty())
        records.pop_back();
    return records;
}

// Texts holding a double quote, a comma or a line end read back as the same fields: each quote is
// doubled, so no field ends early and no row is split.
TEST_F(PublishTest, ErpRowsReadBackWithQuotesCommasAndLineEnds)
{
    ErpModelValues model = FixedModel();
    model.planId = "P\"L,1";
    model.periodNames = {"a \"b\"", "c,d"};
    // The second end holds a real line end and a closing quote. A writer that failed to quote it
    // would split the row, and the number of records would differ, not just one value.
    model.periodEnds = {"c,d", "e\nf\""};
    AlertCsvValues alert;
    alert.category = 0;
    alert.nodeId = "x^3:9^1:2";
    alert.zoneId = "Z \"1\"";
    // The item is the part after the colon, so the quote lies in 7"7 and has to be doubled after
    // the split.
    alert.commodityId = "5:7\"7";
    alert.quantity = 2;
    using Rows = std::vector<std::vector<std::string>>;
    const std::string plan = model.planId;
    // The expected rows also show how period type 2 is written: as 2 in the buckets row, but as 1
    // in the KPI and travel rows. The KPI case writes two rows, one named by the solved scenario
    // and one by the name passed to the call.
    const struct {
        const char* name;
        std::function<void(SaveFileManager*)> write;
        Rows rows;
    } cases[] = {
        {"buckets",
         [&](SaveFileManager* m) { WriteBucketsCsvRows(model, m); },
         {{plan, "1", "a \"b\"", "c,d", "7", "2", ""}, {plan, "2", "c,d", "e\nf\"", "7", "2", ""}}},
        {"travel",
         [&](SaveFileManager* m) { WriteItemTravelDistanceCsvRow(model, "1:2", "Tr\"uck, fast", 1, 1.5, m); },
         {{plan, "1", "2", "1", "e\nf\"", "Tr\"uck, fast", "1.500000", ""}}},
        {"kpis",
         [&](SaveFileManager* m) {
             ErpModelValues solved = model;
             solved.solvedScenario = "S \"x\"";
             WriteKpisCsvRow(solved, "Base", ",\"k\"", m);
             WriteKpisCsvRow(model, "B,\"2\"", ",\"k\"", m);
         },
         {{plan, "S \"x\"", "1", "k", ""}, {plan, "B,\"2\"", "1", "k", ""}}},
        {"alerts",
         [&](SaveFileManager* m) { WriteAlertsCsvRows(model, alert, m); },
         {{plan, "-1", "Z \"1\"", "-1", "Demand", "-1", "7\"7", "-1", "2", "a \"b\"", "c,d", "0", ""}}},
    };
    for (const auto& c : cases) {
        const fs::path path = dir_ / (std::string(c.name) + ".csv");
        std::unique_ptr<SaveFileManager> manager = CreateSaveFileManager(path.c_str());
        ASSERT_TRUE(manager->isOpen());
        c.write(manager.get());
        ASSERT_TRUE(manager->commit());
        const std::string text = ReadText(path);
        EXPECT_EQ(c.rows, CsvRecords(text)) << c.name << ":\n" << text;
    }
}

TEST_F(PublishTest, ErpFilesWriteHeaderAndTheWalksRows)
{
    SetRootText(model_->planId, "PL1");
    SetRootText(model_->lastSolved, "yes");
    // The hooks supply the rows that the file writers walk over. They stay set until TearDown
    // replaces them, so no later test sees them.
    PublishDataHooks().alertRows = AlertRows;
    PublishDataHooks().scenarioKpiRows = [](const std::function<void(const std::string&, const std::string&)>& row) {
        row("Base", ",\"k\"");
    };
    PublishDataHooks().travelDistanceRows =
        [](const std::function<void(const std::string&, const std::string&, uint32_t, double)>& row) { row("1:2", "Sea", 1, 2); };
    // The travel entry stops after the opening quote of the period end, so that value is not
    // pinned down here. The names P1 and P2 in the other rows come from the loaded model, not from
    // FixedModel.
    const struct {
        const char* name;
        bool (*writer)(SaveFileManager*);
        const char* header;
        const char* firstRow;
    } files[] = {
        {"Alerts.csv", WriteAlertsCsvFile,
         "PLAN_ID, OrganizationID, ZoneID, InstanceID, AlertCategory, ViolationCode, ItemID, DepartmentID, Quantity, "
         "PeriodStart, PeriodEnd, Percentage,\n",
         "\"PL1\",\"-1\",\"\",\"-1\",\"Demand\",\"150\",\"77\",\"-1\",\"1.23457e+06\",\"P1\",\"P2\",\"12.5\",\n"},
        {"KPIs.csv", WriteKpisCsvFile,
         "PLAN_ID, ScenarioName, PeriodType, Source OrganizationID, Source Org InstanceID, OrganizationID, InstanceID, "
         "ItemID, DepartmentID, CustomerID, CustomerSite, ZoneName, PeriodEnd, ProductionCost, InventoryCost, DemandCost, "
         "OtherCost, DemandFillRate,\n",
         "\"PL1\",\"Base\",\"0\",\"k\",\n"},
        {"ItemTravelDistance.csv", WriteItemTravelDistanceCsvFile,
         "PLAN_ID, InstanceID, ItemID, PeriodType, PeriodEnd, TransportationMode, TravelDistance,\n",
         "\"PL1\",\"1\",\"2\",\"0\",\"" },
        {"BucketsInfo.csv", WriteBucketsCsvFile, "PLAN_ID, BucketIndex, PeriodStart, PeriodEnd, DaysInPeriod, PeriodType,\n",
         "\"PL1\",\"1\",\"P1\",\"P2\",\"0\",\"3\",\n"},
    };
    for (const auto& f : files) {
        const fs::path path = dir_ / f.name;
        std::unique_ptr<SaveFileManager> manager = CreateSaveFileManager(path.c_str());
        // The writer finishes the file on its own: the text is read right after it without a
        // commit here, unlike in the row tests, which use the manager directly.
        ASSERT_TRUE(f.writer(manager.get())) << f.name;
        const std::string text = ReadText(path);
        // Position 0 makes this a test of the beginning alone, header and first row. AlertRows
        // gives five rows, and the later ones are covered by the golden file.
        EXPECT_EQ(0u, text.find(std::string(f.header) + f.firstRow)) << f.name << ":\n" << text;
    }
}

TEST_F(PublishTest, ErpFileWriteFailureEndsOnlyThatFile)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    std::unique_ptr<SaveFileManager> manager = CreateSaveFileManager("/dev/full");
    // Opening the device succeeds, so the false below comes from the writing and not from a file
    // that could not be opened. Two messages are expected in the log, one naming the file and one
    // with the system's reason.
    ASSERT_TRUE(manager->isOpen());
    EXPECT_FALSE(WriteBucketsCsvFile(manager.get()));
    EXPECT_NE(std::string::npos, Log().find("Could not write the file /dev/full"));
    EXPECT_NE(std::string::npos, Log().find("could not write \"/dev/full\": No space left on device")) << Log();
}

// The stand-in installation: the uploader batch, java and the connector batch write their
// arguments one per line and end with the given code.
void StandInInstallation(const fs::path& dir, int uploaderCode, bool withJavaHome = true)
{
    // The recorder overwrites args.txt on each run and creates it even without arguments. An
    // absent args.txt therefore proves that the program never ran, which later tests rely on.
    const std::string recorder = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + (dir / "args.txt").string() +
                                 "\"\n";
    WriteText(dir / "java" / "bin" / "java", recorder + "exit " + std::to_string(uploaderCode) + "\n", true);
    // Holds just the set lines from which the uploader command is built, with "\r\n" line ends as
    // in a Windows batch file. It is not marked executable, since the program started is the java
    // named in it. Without JAVA_HOME in the file the environment has to supply it.
    WriteText(dir / "qem" / "start" / "FileUploader_TAV.bat",
              "@echo off\r\nset CLASSPATH=lib/a.jar;lib/b.jar\r\nset MESSAGE_PATH=" + (dir / "msg").string() + "\r\n" +
                  (withJavaHome ? "set JAVA_HOME=" + (dir / "java").string() + "\r\n" : std::string()));
    // A shell script in spite of its .bat name. Each argument is printed in brackets, so an empty
    // one or one with blanks can be told apart, and the fixed exit code 4 is what the tests look
    // for in the publish status.
    WriteText(dir / "tav" / "bin" / "run_connector_for_flow.bat",
              "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\nexit 4\n", true);
    setenv("QEM_COMMON", (dir / "qem").c_str(), 1);
}

std::vector<std::string> Lines(const std::string& text)
{
    // std::getline gives no extra element for the line end that closes the text, so the result has
    // one entry per recorded argument.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(PublishTest, UploaderBatchFileRules)
{
    StandInInstallation(dir_, 0, false);
    setenv("JAVA_HOME", "/env/java", 1);
    // Some values carry their own double quotes, as a command line would need them. The command is
    // a list of arguments that no shell splits, so the quotes have to be taken off: the scenario
    // becomes a single blank and the package becomes Pkg. The blanks in "/p d" and "PL 1" stay
    // inside one argument.
    ScriptVariables v{{"type", "TAV"}, {"publishDir", "/p d"}, {"planId", "PL 1"}, {"scenarioName", "\" \""},
                      {"modelFile", "UlvTAVModel.sym.gz"}, {"packageName", "\"Pkg\""}};
    QStringList command;
    ASSERT_TRUE(BuildUploaderCommand(QString::fromStdString((dir_ / "qem").string()), &v, true, &command));
    EXPECT_EQ((QStringList{QStringLiteral("/env/java/bin/java"), QStringLiteral("-cp"), QStringLiteral("lib/a.jar;lib/b.jar"),
                           QString::fromLatin1(kUploaderMainClass), QString::fromStdString((dir_ / "msg").string()),
                           QStringLiteral("TAV"), QStringLiteral("/p d"), QStringLiteral("PL 1"), QStringLiteral(" "),
                           QStringLiteral("UlvTAVModel.sym.gz"), QStringLiteral("Pkg")}),
              command);
    // The batch file sets no JAVA_HOME here, so the value of the environment is used and left as
    // it was.
    EXPECT_STREQ("/env/java", std::getenv("JAVA_HOME"));
    // Without the message path nothing can start.
    WriteText(dir_ / "qem" / "start" / "FileUploader_TAV.bat", "set CLASSPATH=a.jar\n");
    EXPECT_FALSE(BuildUploaderCommand(QString::fromStdString((dir_ / "qem").string()), &v, true, &command));
    EXPECT_NE(std::string::npos, Log().find("Could not read values from file"));
    // The folder "none" has no batch file. This is told as a file that cannot be opened, apart
    // from the case above, where the file is there but lacks a value.
    EXPECT_FALSE(BuildUploaderCommand(QString::fromStdString((dir_ / "none").string()), &v, true, &command));
    EXPECT_NE(std::string::npos, Log().find("Cannot open file"));
    unsetenv("JAVA_HOME");
}

TEST_F(PublishTest, ClientFlowUploadCancelledGivesSix)
{
    // The uploader ends with 54, which becomes the cancel status. From there the test follows the
    // whole way: the script's xrn_publish starts the uploader, its code goes to the publish
    // status, and PublishProfile returns 6.
    StandInInstallation(dir_, 54);
    SetRootText(model_->planId, "PL1");
    model_->localPublish = 0;
    SetWindow(true);
    WriteText(dir_ / "post.tav", "xrn_publish\n");
    // The output name decides the package: TavSourcing.xml arrives at the uploader as "Sourcing".
    // Its folder is not given, so the plan folder under data_store is used and passed on as well.
    ASSERT_TRUE(store()->addProfile(QStringLiteral("P"), QString(), QStringLiteral("TavSourcing.xml"),
                                    QString::fromStdString((dir_ / "post.tav").string()), {}, QString(), false));
    EXPECT_EQ(6, store()->PublishProfile(QStringLiteral("P"), true));
    const fs::path dataStore = dir_ / "inst" / "data_store" / "PL1";
    EXPECT_EQ((std::vector<std::string>{"-cp", "lib/a.jar;lib/b.jar", kUploaderMainClass, (dir_ / "msg").string(), "TAV",
                                        dataStore.string(), "PL1", " ", "UlvTAVModel.sym.gz", "Sourcing"}),
              Lines(ReadText(dir_ / "args.txt")));
    EXPECT_TRUE(fs::exists(dataStore / "UlvTAVModel.sym.gz"));
    // The JAVA_HOME of the batch file is put into the environment of this process and stays there
    // after the run, so the test removes it at the end.
    EXPECT_STREQ((dir_ / "java").c_str(), std::getenv("JAVA_HOME"));
    const std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("Publish is canceled by user during uploading to server."));
    EXPECT_NE(std::string::npos, log.find("PublishProfile returns 6 with canceld publish"));
    // The status is back to 0 once PublishProfile has returned. The cancel is to be read from the
    // result 6 and the log, and the next publish does not start with an old failure.
    EXPECT_EQ(0, store()->publishStatus());
    EXPECT_FALSE(store()->publishing);
    unsetenv("JAVA_HOME");
}

TEST_F(PublishTest, ClientFlowUnsafePlanIdSavesNoModel)
{
    StandInInstallation(dir_, 0);
    SetRootText(model_->planId, "../../x");
    const PublishScriptVariables v =
        store()->buildScriptVariables(QStringLiteral("Release to Balvane"), QStringLiteral("/o/plan.xml"), true);
    // The plan id would lead out of data_store, so no model is saved, and the variable holds this
    // text in place of a file name. The other variables are still filled in.
    EXPECT_EQ("Missing data_store.gz", v.at("modelFile"));
    EXPECT_EQ("BLV", v.at("type"));
    EXPECT_EQ("\"\"", v.at("packageName"));
    EXPECT_EQ("NoFlow", v.at("context"));
    // data_store/../../x is dir_/x, and one step less is inst/x. Both are checked, so neither way
    // of joining the path can have made a folder.
    EXPECT_FALSE(fs::exists(dir_ / "x"));
    EXPECT_FALSE(fs::exists(dir_ / "inst" / "x"));
    unsetenv("JAVA_HOME");
}

TEST_F(PublishTest, ServerFlowRunsTheConnectorBatchWithSeparateArguments)
{
    StandInInstallation(dir_, 0);
    // The id holds a semicolon, a blank and a command substitution. If a shell took the arguments
    // as text, the id would be split or "touch x" would leave a file in the current folder, which
    // the last check looks for.
    SetRootText(model_->planId, "P;L $(touch x)");
    XrnFlowMode = true;
    SetWindow(true);
    fs::create_directories(dir_ / "logs");
    WriteText(dir_ / "post.tav", "dorv_xrn_publish\nxrn_publish\n");
    ASSERT_TRUE(store()->addProfile(QStringLiteral("S"), QString(), QString::fromStdString((dir_ / "out" / "pub" / "s.csv").string()),
                                    QString::fromStdString((dir_ / "post.tav").string()), {}, QString(), false));
    // PublishProfile normally sets this flag. The script is started directly here, and its publish
    // commands do nothing outside a publish run, so the test has to set the flag and take it back.
    store()->publishing = true;
    // The connector batch's failure is no error of the script.
    EXPECT_TRUE(store()->launchPostPublishScript(QStringLiteral("S"), QString::fromStdString((dir_ / "out" / "pub" / "s.csv").string()),
                                                 false, QString::fromStdString((dir_ / "post.tav").string())));
    store()->publishing = false;
    // Four arguments arrive, each whole: the plan id, the package text, the folder of the output
    // and the src folder beside it. For out/pub/s.csv these are out/pub and out/src. The batch's
    // standard output is what ends up in post_publish.log under QORBLOGDIR.
    EXPECT_EQ((std::vector<std::string>{"[P;L $(touch x)]", "[SourcingRecommendations]", "[" + (dir_ / "out" / "pub").string() + "]",
                                        "[" + (dir_ / "out").string() + "/src]"}),
              Lines(ReadText(dir_ / "logs" / "post_publish.log")));
    // The batch's code went to the publish status; the uploader never ran.
    EXPECT_EQ(4, store()->publishStatus());
    EXPECT_FALSE(fs::exists(dir_ / "args.txt"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "x"));
}

// A command of the post-publish script that fails while the publish runs leaves its code in the
// publish status and shows nothing: the publish fails with it (2 for an XML output, 6 for the
// others) and says why, instead of counting as published.
TEST_F(PublishTest, AFailingCommandOfThePostPublishScriptFailsThePublish)
{
    const QString report = QString::fromStdString(std::string(TAV_TESTDATA_DIR) + "/reports/sup.smt");
    fs::create_directories(dir_ / "o");
    // script | output | result
    const struct {
        const char* script;
        const char* output;
        int result;
    } cases[] = {
        {"!true\n", "ok.xml", 0},
        {"!exit 5\n", "five.xml", 2},
        {"!exit 5\n", "five.smart", 6},
        {"!exit 5\n!true\n", "five.csv", 6},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "P" + std::to_string(n++);
        SCOPED_TRACE(name + " " + c.output);
        WriteText(dir_ / (name + ".scr"), c.script);
        ASSERT_TRUE(store()->addProfile(QString::fromStdString(name), QString(),
                                        QString::fromStdString((dir_ / "o" / c.output).string()),
                                        QString::fromStdString((dir_ / (name + ".scr")).string()), {report}, QString(),
                                        false));
        EXPECT_EQ(c.result, store()->PublishProfile(QString::fromStdString(name), true));
        // The reason names the script and the code 5 that its command returned. It is looked at
        // after failures only, since the first case has none to tell.
        if (c.result != 0) {
            EXPECT_EQ(QStringLiteral("A command of the post-publish script \"%1\" failed with return code 5.")
                          .arg(QString::fromStdString((dir_ / (name + ".scr")).string())),
                      store()->lastWriteFailure());
        }
        EXPECT_FALSE(store()->publishing);
    }
    // The server flow's connector batch that fails (the stand-in ends with 4).
    StandInInstallation(dir_, 0);
    SetRootText(model_->planId, "PL1");
    XrnFlowMode = true;
    // In console mode the output of a model with a plan goes to the model file's folder, which
    // SetUp names but does not create. The logs folder is needed too, because the connector's
    // output is written there.
    fs::create_directories(dir_ / "models");
    fs::create_directories(dir_ / "logs");
    WriteText(dir_ / "flow.scr", "xrn_publish\n");
    ASSERT_TRUE(store()->addProfile(QStringLiteral("F"), QString(), QStringLiteral("TavSourcing.xml"),
                                    QString::fromStdString((dir_ / "flow.scr").string()), {report}, QString(), false));
    EXPECT_EQ(2, store()->PublishProfile(QStringLiteral("F"), true));
    EXPECT_NE(std::string::npos, Log().find("flow.scr\" failed with return code 4."));
}

TEST_F(PublishTest, ScriptWordsOutsideAPublishRunDoNothing)
{
    StandInInstallation(dir_, 0);
    SetWindow(true);
    WriteText(dir_ / "plain.tav", "xrn_publish\ndorv_xrn_publish\n");
    // The script itself succeeds. Both words are known commands, but without a running publish
    // they start nothing, so the recorder leaves no args.txt.
    EXPECT_TRUE(RunMacro((dir_ / "plain.tav").c_str(), false));
    EXPECT_FALSE(fs::exists(dir_ / "args.txt"));
    // A failing operating-system line during a publish run only sets the status.
    WriteText(dir_ / "fail.tav", "!exit 9\n");
    // The same script runs twice with a different result. While the flag is set, the code 9 goes
    // to the publish status without a message; afterwards it is logged as a failed command. The
    // check for no message has to come between the two runs.
    store()->publishing = true;
    RunMacro((dir_ / "fail.tav").c_str(), false);
    store()->publishing = false;
    EXPECT_EQ(9, store()->publishStatus());
    EXPECT_EQ(std::string::npos, Log().find("fails with return code 9"));
    RunMacro((dir_ / "fail.tav").c_str(), false);
    EXPECT_NE(std::string::npos, Log().find("fails with return code 9"));
}

TEST_F(PublishTest, APlanPublishedFromTheWindowWithoutLocalPublishWritesNothing)
{
    SetRootText(model_->planId, "PL1");
    model_->localPublish = 0;
    SetWindow(true);
    const std::string report = std::string(TAV_TESTDATA_DIR) + "/reports/sup.smt";
    ASSERT_TRUE(store()->addProfile(QStringLiteral("C"), QString(), QStringLiteral("c.csv"), QString(),
                                    {QString::fromStdString(report)}, QString(), true));
    ASSERT_TRUE(store()->addProfile(QStringLiteral("X"), QString(), QStringLiteral("x.xml"), QString(),
                                    {QString::fromStdString(report)}, QString(), false));
    // Neither profile writes a file, but the results differ: 6 for the csv output and 0 for the
    // xml one. The report is not loaded either, and the plan folder, made when the profiles were
    // added, stays empty.
    EXPECT_EQ(6, store()->PublishProfile(QStringLiteral("C"), true));
    EXPECT_EQ(0, store()->PublishProfile(QStringLiteral("X"), true));
    EXPECT_FALSE(ModelQueryManager::instance()->containsQuery(QString::fromStdString(report)));
    EXPECT_TRUE(fs::is_empty(dir_ / "inst" / "data_store" / "PL1"));
    // With local publishing on the report is loaded for the run and unloaded after it.
    model_->localPublish = 1;
    EXPECT_EQ(0, store()->PublishProfile(QStringLiteral("X"), true));
    EXPECT_TRUE(fs::exists(dir_ / "inst" / "data_store" / "PL1" / "x.xml"));
    EXPECT_FALSE(ModelQueryManager::instance()->containsQuery(QString::fromStdString(report)));
}

// The plan names and the description reach the solution XML whole whatever quotes they hold: the
// "# addroot" line of the smart output quotes each with a quote character it does not hold.
TEST_F(PublishTest, PlanHeaderValuesWithQuotesReachTheSolutionXmlWhole)
{
    struct Case {
        const char* supply;
        const char* demand;
        const char* description;
        std::string expected;  // the four elements as the XML holds them
    };
    // The quote is chosen per value. Plan "A" holds double quotes and is put in single ones, it's
    // goes in double ones, and a value with both needs the backquote. convert splits the line by
    // the quote that opens a word, so the others pass through as text. The comma in the first
    // description is kept for the same reason, though it separates words outside quotes.
    const Case cases[] = {
        {"Plan \"A\"", "it's", "say \"hi\", then go",
         "<supplyPlanName>Plan &quot;A&quot;</supplyPlanName>\n<demandPlanName>it's</demandPlanName>\n"
         "<planId>PL1</planId>\n<description>say &quot;hi&quot;, then go</description>\n"},
        {"\"both\" isn't", "`tick` \"q\"", "line \"one\"\nit's two",
         "<supplyPlanName>&quot;both&quot; isn't</supplyPlanName>\n<demandPlanName>`tick` &quot;q&quot;</demandPlanName>\n"
         "<planId>PL1</planId>\n<description>line &quot;one&quot;\nit's two</description>\n"},
        // All three quote characters: no quote can hold the value, so its double quotes become
        // apostrophes, as in the command files.
        {"a\"b'c`d", "", "",
         "<supplyPlanName>a'b'c`d</supplyPlanName>\n<demandPlanName></demandPlanName>\n"
         "<planId>PL1</planId>\n<description></description>\n"},
    };
    SetRootText(model_->planId, "PL1");
    model_->localPublish = 1;
    SetWindow(true);
    const std::string report = std::string(TAV_TESTDATA_DIR) + "/reports/sup.smt";
    ASSERT_TRUE(store()->addProfile(QStringLiteral("X"), QString(), QStringLiteral("x.xml"), QString(),
                                    {QString::fromStdString(report)}, QString(), false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.supply);
        // Owned texts as the model keeps them (the delete walk marks every one).
        LSSetString(&model_->supplyPlanName, c.supply);
        LSSetString(&model_->demandPlanName, c.demand);
        LSSetString(&model_->text, c.description);
        // The same profile writes the same x.xml in each pass, so the read below has to find the
        // values of this pass. A document left from the pass before would not hold the expected
        // elements.
        ASSERT_EQ(0, store()->PublishProfile(QStringLiteral("X"), true));
        const std::string xml = ReadText(dir_ / "inst" / "data_store" / "PL1" / "x.xml");
        EXPECT_NE(std::string::npos, xml.find(c.expected)) << xml;
    }
}

TEST_F(PublishTest, ExternalProfilesAndTheirCycle)
{
    const QString out = QString::fromStdString((dir_ / "o" / "x.smart").string());
    fs::create_directories(dir_ / "o");
    // A and B name each other. Publishing A leads to B, which asks for A while A is still in
    // progress; that is refused with 7 instead of running on. The profiles have no reports, so the
    // results come from the chain alone.
    ASSERT_TRUE(store()->addProfile(QStringLiteral("A"), QString(), out, QString(), {}, QStringLiteral("B"), false));
    ASSERT_TRUE(store()->addProfile(QStringLiteral("B"), QString(), out, QString(), {}, QStringLiteral("A"), false));
    ASSERT_TRUE(store()->addProfile(QStringLiteral("C"), QString(), out, QString(), {}, QStringLiteral("none"), false));
    ASSERT_TRUE(store()->addProfile(QStringLiteral("D"), QString(), out, QString(), {}, QString(), false));
    ASSERT_TRUE(store()->addProfile(QStringLiteral("E"), QString(), out, QString(), {}, QStringLiteral("D"), false));
    ASSERT_TRUE(store()->addProfile(QStringLiteral("M"), QString(), out, QString(), {QStringLiteral("/no/such.smt")}, QString(), false));
    EXPECT_EQ(7, store()->PublishProfile(QStringLiteral("A"), true));
    EXPECT_NE(std::string::npos, Log().find("external profile \"A\" is already being published"));
    EXPECT_EQ(7, store()->PublishProfile(QStringLiteral("C"), true));
    EXPECT_NE(std::string::npos, Log().find("PublishProfile returns 7: missing external profile"));
    // A chain that ends works: E refers to D, which has no external profile. The lines around it
    // show the other results: 7 for an external profile that does not exist, 6 for an unknown
    // profile itself and 1 for a report file that cannot be found.
    EXPECT_EQ(0, store()->PublishProfile(QStringLiteral("E"), true));
    EXPECT_EQ(6, store()->PublishProfile(QStringLiteral("none"), true));
    EXPECT_EQ(1, store()->PublishProfile(QStringLiteral("M"), true));
    // Four of the five runs above failed, at different points. The flag and the current profile
    // name must be reset on all these ways out, or the next publish would take itself for a nested
    // one.
    EXPECT_FALSE(store()->publishing);
    EXPECT_TRUE(store()->currentProfileName.isNull());
    // Standalone: no plan, or the standalone profile name.
    EXPECT_TRUE(store()->standalonePublish);
    // With a plan id the publish counts as standalone only for the one special profile name. That
    // profile does not exist in the store, and the flag is set even so.
    SetRootText(model_->planId, "PL1");
    store()->PublishProfile(QStringLiteral("D"), false);
    EXPECT_FALSE(store()->standalonePublish);
    store()->PublishProfile(QStringLiteral("Release to Standalone"), false);
    EXPECT_TRUE(store()->standalonePublish);
}

// Three or more reports publish one file each, named by the report's base name: two reports of
// one name in different folders are refused before anything is written, instead of the later
// one's result replacing the earlier one's in a publish that counts as done. The same report
// named twice publishes twice into its one file.
TEST_F(PublishTest, ReportsOfOneNameInDifferentFoldersAreRefused)
{
    const std::string sup = ReadText(fs::path(TAV_TESTDATA_DIR) / "reports" / "sup.smt");
    for (const char* report : {"a/r.smt", "b/r.smt", "c/x.smt"})
        WriteText(dir_ / "q" / report, sup);
    const auto report = [this](const char* name) { return QString::fromStdString((dir_ / "q" / name).string()); };
    // The two reports named r.smt are not next to each other, so comparing neighbours would miss
    // the clash. In the second list the same path comes twice, which is allowed because both runs
    // give the same result for the same file.
    const QStringList clash{report("a/r.smt"), report("c/x.smt"), report("b/r.smt")};
    const QStringList twice{report("a/r.smt"), report("c/x.smt"), report("a/r.smt")};
    // output | reports | result | files in the output folder afterwards
    const struct {
        const char* output;
        QStringList reports;
        int result;
        std::vector<std::string> files;
    } cases[] = {
        {"out.csv", clash, 3, {}},
        {"out.xml", clash, 3, {}},
        {"out.smart", clash, 3, {}},
        {"out.csv", twice, 0, {"r.csv", "x.csv"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path folder = dir_ / "o" / std::to_string(n);
        fs::create_directories(folder);
        // The folder above was named with the same number before it goes up here, so P0 writes
        // into o/0. Each case has a fresh folder, and the list of its files shows just what this
        // case wrote.
        const QString name = QStringLiteral("P%1").arg(n++);
        SCOPED_TRACE(name.toStdString() + " " + c.output);
        ASSERT_TRUE(store()->addProfile(name, QString(), QString::fromStdString((folder / c.output).string()), QString(),
                                        c.reports, QString(), false));
        EXPECT_EQ(c.result, store()->PublishProfile(name, false));
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(folder))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(c.files, files);
        if (c.result == 3) {
            // The message names the two paths that clash, not the third report, and the file they
            // would share. For the .smart output that is the temporary r_Temp.smt, as several
            // reports are first written to files of their own.
            EXPECT_EQ(QStringLiteral("The reports \"%1\" and \"%2\" would both be published into \"%3/%4\".")
                          .arg(report("a/r.smt"), report("b/r.smt"), QString::fromStdString(folder.string()),
                               QLatin1String(c.output) == QLatin1String("out.smart") ? QStringLiteral("r_Temp.smt")
                               : QLatin1String(c.output) == QLatin1String("out.xml") ? QStringLiteral("r.xml")
                                                                                     : QStringLiteral("r.csv")),
                      store()->lastWriteFailure());
        }
        EXPECT_FALSE(store()->publishing);
        EXPECT_TRUE(store()->currentProfileName.isNull());
    }
    // Nothing of the refused runs stays loaded.
    EXPECT_FALSE(ModelQueryManager::instance()->containsQuery(report("b/r.smt")));
}

// A post-publish script that publishes its own profile again, directly or through the script of
// another profile, is refused instead of publishing without end until the stack runs out.
TEST_F(PublishTest, AScriptThatPublishesItsOwnProfileIsRefused)
{
    const QString out = QString::fromStdString((dir_ / "o" / "x.smart").string());
    fs::create_directories(dir_ / "o");
    const auto script = [this](const char* name, const char* text) {
        WriteText(dir_ / name, text);
        return QString::fromStdString((dir_ / name).string());
    };
    // S starts itself, while T and U start each other. The second pair shows that a look at the
    // profile published last is not enough; the whole chain in progress has to be known.
    ASSERT_TRUE(store()->addProfile(QStringLiteral("S"), QString(), out, script("s.scr", "publishprofile S\n"), {},
                                    QString(), false));
    ASSERT_TRUE(store()->addProfile(QStringLiteral("T"), QString(), out, script("t.scr", "publishprofile U\n"), {},
                                    QString(), false));
    ASSERT_TRUE(store()->addProfile(QStringLiteral("U"), QString(), out, script("u.scr", "publishprofile T\n"), {},
                                    QString(), false));
    // The script's command reads the profiles from their file.
    ASSERT_TRUE(store()->writeProfiles());
    // profile | under -xrnflow (the refused command fails the script) | result
    const struct {
        const char* profile;
        bool xrn;
        int result;
    } cases[] = {{"S", false, 0}, {"T", false, 0}, {"S", true, 6}, {"T", true, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + (c.xrn ? " -xrnflow" : ""));
        // Outside flow mode a refused command is told but does not fail the script, so the outer
        // publish ends with 0. In flow mode the failure travels up through the script, and the
        // result is 6, as for other failing scripts with a .smart output.
        XrnFlowMode = c.xrn;
        // The log grows over the four cases. Its size is taken here, so that the count below sees
        // just the messages of this run.
        const size_t before = Log().size();
        testing::internal::CaptureStderr();
        const int result = store()->PublishProfile(QString::fromLatin1(c.profile), true);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.result, result);
        EXPECT_NE(std::string::npos,
                  told.find(std::string("Publish failed : profile \"") + c.profile + "\" is already being published."))
            << told;
        const std::string log = Log().substr(before);
        // Each profile of the loop is published once.
        size_t runs = 0;
        // Counts the starts of a publish. For S there is one, as the second start is refused. For
        // T there are two, T and then U, whose script asks for T again and is turned away.
        for (size_t at = log.find("Publishing profile : "); at != std::string::npos;
             at = log.find("Publishing profile : ", at + 1))
            ++runs;
        EXPECT_EQ(std::string(c.profile) == "S" ? 1u : 2u, runs) << log;
        // The mark that a profile is in progress has to go when its run ends, also after a refusal
        // inside it. The third case publishes S once more and would otherwise be refused at once.
        EXPECT_FALSE(store()->isBeingPublished(QString::fromLatin1(c.profile)));
        EXPECT_FALSE(store()->publishing);
    }
}

} // namespace
