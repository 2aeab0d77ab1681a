// Language settings (supported list, saved choice, locale choice), the process manager's line
// handlers, and the start-up tables.
#include "console/language.h"
#include "console/processmanager.h"
#include "console/starttables.h"
#include "console/tests/filesizelimit.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTranslator>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh home directory and points QORBHOME at it, so the language list and the
// saved choice are read and written there. The process id in the name keeps test processes running
// in parallel apart.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_ = fs::path(::testing::TempDir()) / ("language_" + std::to_string(getpid()));
        fs::remove_all(home_);
        fs::create_directories(home_ / "i18n");
        setenv("QORBHOME", home_.c_str(), 1);
        // Four entries are good; ",xx" lacks a name and the last line lacks a comma. The uneven
        // spaces check that names and codes are trimmed. The unnamed stream closes at the end of
        // the statement, so the file is complete before a tavLanguage reads it.
        std::ofstream(home_ / "i18n/supported_languages.ini")
            << "French, fr\n,xx\nGerman,de\nSimplified Chinese , zh_CN\nTraditional Chinese, zh_TW\nno comma\n";
    }
    void TearDown() override
    {
        unsetenv("QORBHOME");
        fs::remove_all(home_);
    }
    // Gives "" for a missing file as well as for an empty one, so tests that need to tell them
    // apart call fs::exists.
    std::string saved() const
    {
        std::ifstream in(home_ / "i18n/languageSet.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path home_;
};

// English is not in the file, yet it heads the list. Before a choice is made the name is empty,
// and that does not count as the default language.
TEST_F(LanguageTest, SupportedListStartsWithEnglishAndSkipsBadLines)
{
    tavLanguage language;
    const QStringList expected {"English", "French", "German", "Simplified Chinese", "Traditional Chinese"};
    EXPECT_EQ(language.supportedLanguageNames(), expected);
    EXPECT_EQ(language.selectedLanguageName(), "");
    EXPECT_FALSE(language.isDefaultLanguage());
}

// Files saved with "\r\n" line ends give the same names and codes, and the saved choice is read back.
TEST_F(LanguageTest, CarriageReturnLineEndsAreNoPartOfTheCode)
{
    // Replaces the list written by SetUp. Were the "\r" kept, the codes would be "fr\r" and
    // "de\r", and the checks on the codes below would fail.
    std::ofstream(home_ / "i18n/supported_languages.ini", std::ios::binary) << "French, fr\r\nGerman,de\r\n";
    std::ofstream(home_ / "i18n/languageSet.txt", std::ios::binary) << "German, de\r\n";
    tavLanguage language;
    EXPECT_EQ(language.supportedLanguageNames(), (QStringList {"English", "French", "German"}));
    EXPECT_EQ(language.selectedLanguageName(), "German");
    EXPECT_EQ(language.selectedLanguageCode(), "de");
    language.setLanguage("French");
    EXPECT_EQ(language.selectedLanguageCode(), "fr");
    EXPECT_EQ(saved(), "French, fr");
}

TEST_F(LanguageTest, ChoiceIsSavedAndReadBack)
{
    {
        // The inner scope ends this object before the next one is made, so the second can know the
        // choice only from the file.
        tavLanguage language;
        language.setLanguage("German");
        EXPECT_EQ(language.selectedLanguageCode(), "de");
    }
    EXPECT_EQ(saved(), "German, de");
    tavLanguage again;
    EXPECT_EQ(again.selectedLanguageName(), "German");
    EXPECT_EQ(again.selectedLanguageCode(), "de");
    again.setLanguage("English");
    EXPECT_TRUE(again.isDefaultLanguage());
}

// An unknown name is still remembered as selected, but without a code, and it is not taken for the
// default.
TEST_F(LanguageTest, UnknownNameLeavesAnEmptyCodeAndWritesNothing)
{
    tavLanguage language;
    language.setLanguage("Klingon");
    EXPECT_EQ(language.selectedLanguageName(), "Klingon");
    EXPECT_EQ(language.selectedLanguageCode(), "");
    EXPECT_FALSE(language.isDefaultLanguage());
    EXPECT_FALSE(fs::exists(home_ / "i18n/languageSet.txt"));
}

// A choice file that cannot be written: false with the system's reason, and a former choice stays
// whole. A link to /dev/full fails every write; a file size limit stops the write part way, as a
// disk that fills up does. A file that cannot be created at all is skipped without a word.
TEST_F(LanguageTest, ChoiceThatCannotBeWrittenIsToldAndKeepsTheFormerOne)
{
    const fs::path file = home_ / "i18n/languageSet.txt";
    EXPECT_EQ(tavLanguage::choiceFilePath(), file.string());
    if (fs::exists("/dev/full")) {
        // Opening the link works and each write fails. The link must still be there afterwards: a
        // save that renamed a new file over it would have replaced it.
        fs::create_symlink("/dev/full", file);
        tavLanguage language;
        EXPECT_FALSE(language.setLanguage("German"));
        EXPECT_EQ(language.saveFailure(), "No space left on device");
        EXPECT_EQ(language.selectedLanguageCode(), "de");  // chosen for this run all the same
        EXPECT_TRUE(fs::is_symlink(file));
        fs::remove(file);
    }
    std::ofstream(file) << "French, fr";
    {
        // "German, de" takes 10 bytes, so the write stops after 4. The limit covers every file the
        // process writes, hence the optional: reset() lifts it before the checks, whose own output
        // could otherwise be cut off.
        std::optional<FileSizeLimit> limit(std::in_place, 4);
        tavLanguage language;
        const bool written = language.setLanguage("German");
        limit.reset();
        EXPECT_FALSE(written);
        EXPECT_EQ(language.saveFailure(), "File too large");
        EXPECT_EQ(saved(), "French, fr");
        // A plain name counts 1 and a name starting with a dot counts 100. The language list and
        // the choice file make 2; a hidden leftover would give 102, a visible one 3.
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(home_ / "i18n"))
            files += entry.path().filename().string()[0] == '.' ? 100 : 1;
        EXPECT_EQ(files, 2u) << "a temporary file was left";
        // The next choice that can be written clears the failure.
        EXPECT_TRUE(language.setLanguage("German"));
        EXPECT_EQ(language.saveFailure(), "");
    }
    EXPECT_EQ(saved(), "German, de");
    // With the directory gone the choice file cannot be created. That counts as success, and the
    // directory is not made anew. English is used because it needs no list.
    fs::remove_all(home_ / "i18n");
    tavLanguage language;
    EXPECT_TRUE(language.setLanguage("English"));
    EXPECT_FALSE(fs::exists(home_ / "i18n"));
}

// Both "French" and "de" are in the list, but not as one entry, so name and code must match
// together.
TEST_F(LanguageTest, SavedPairNoLongerSupportedIsIgnored)
{
    std::ofstream(home_ / "i18n/languageSet.txt") << "French, de";
    tavLanguage language;
    EXPECT_EQ(language.selectedLanguageName(), "");
    EXPECT_EQ(language.selectedLanguageCode(), "");
}

// `supported` is the expected return value of useLocaleName, and `code` the language selected
// afterwards, which is "en" when nothing matches.
struct LocaleCase {
    const char* locale;
    bool supported;
    const char* code;
};

class LocaleTest : public LanguageTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(LocaleTest, LocaleChoosesTheMatchingEntryElseTheDefault)
{
    tavLanguage language;
    EXPECT_EQ(language.useLocaleName(QString::fromUtf8(GetParam().locale)), GetParam().supported);
    EXPECT_EQ(language.selectedLanguageCode(), GetParam().code);
    // A language taken from the locale is not saved, unlike one chosen with setLanguage.
    EXPECT_FALSE(fs::exists(home_ / "i18n/languageSet.txt"));
}

// "fr_FR" finds "fr", but a bare "fr" without a country falls back to English. "zh_HK" has no
// entry of its own and takes "zh_TW".
INSTANTIATE_TEST_SUITE_P(Language, LocaleTest,
                         ::testing::Values(LocaleCase {"fr_FR", true, "fr"}, LocaleCase {"zh_CN", true, "zh_CN"},
                                           LocaleCase {"zh_TW", true, "zh_TW"}, LocaleCase {"zh_HK", true, "zh_TW"},
                                           LocaleCase {"it_IT", false, "en"}, LocaleCase {"fr", false, "en"},
                                           LocaleCase {"C", false, "en"}));

TEST(LanguageFiles, MissingFilesLeaveOnlyEnglish)
{
    setenv("QORBHOME", "/nonexistent-tav-home", 1);
    tavLanguage language;
    EXPECT_EQ(language.supportedLanguageNames(), QStringList {"English"});
    EXPECT_FALSE(LoadTranslator(AppTranslator(), "/nonexistent-tav-home/tav_fr.qm"));
    unsetenv("QORBHOME");
}

// ---- Process manager ----------------------------------------------------------------------------

std::vector<std::string> g_first, g_second;

// Accepts only lines starting with "DE"; the rest pass on to SecondHandler, which accepts
// everything.
bool FirstHandler(PMProcess*, const QString& line)
{
    g_first.push_back(line.toStdString());
    return line.startsWith(QLatin1String("DE"));
}

bool SecondHandler(PMProcess*, const QString& line)
{
    g_second.push_back(line.toStdString());
    return true;
}

// Keeps handling events until no process is left, since a child's output and end are noticed
// through them. After 20 seconds it gives up, so a stuck child fails the caller's check instead of
// hanging the run.
void WaitForChildren()
{
    QElapsedTimer timer;
    timer.start();
    while (!ProcessManager::instance()->processes().isEmpty() && timer.elapsed() < 20000)
        ProcessConsoleEvents(50);
}

TEST(ProcessManagerTest, LinesGoToHandlersInOrderUntilOneAccepts)
{
    EnsureConsoleApplication();
    ProcessManager* manager = ProcessManager::instance();
    manager->killAll(); // nothing to kill
    manager->addMessageHandler(FirstHandler);
    manager->addMessageHandler(SecondHandler);
    // The first line stops at FirstHandler and "other" reaches both. "DE last" has no newline at
    // its end and is handed to neither.
    PMProcess* child = manager->startProcess({"/bin/sh", "-c", "echo 'DE x.imp'; echo other; printf 'DE last'"});
    ASSERT_NE(child, nullptr);
    WaitForChildren();
    EXPECT_TRUE(manager->processes().isEmpty());
    EXPECT_EQ(g_first, (std::vector<std::string> {"DE x.imp", "other"}));
    EXPECT_EQ(g_second, (std::vector<std::string> {"other"}));
    ReleaseConsoleApplication();
}

TEST(ProcessManagerTest, StartFailureGivesNoProcessAndKillAllEndsChildren)
{
    EnsureConsoleApplication();
    ProcessManager* manager = ProcessManager::instance();
    EXPECT_EQ(manager->startProcess({"/nonexistent/program"}), nullptr);
    EXPECT_EQ(manager->lastStartError(), ENOENT);
    // A file that may not be run: the system's reason is kept too.
    const std::string plain = (std::filesystem::temp_directory_path() / ("tav_plain_" + std::to_string(getpid()))).string();
    std::ofstream(plain) << "text\n";
    // Without an execute bit even root cannot start the file, so the error is EACCES for any user.
    std::filesystem::permissions(plain, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(manager->startProcess({QString::fromStdString(plain)}), nullptr);
    EXPECT_EQ(manager->lastStartError(), EACCES);
    std::filesystem::remove(plain);
    EXPECT_EQ(manager->startProcess({}), nullptr);
    EXPECT_TRUE(manager->processes().isEmpty());
    // The child would sleep for 30 seconds, so an empty list right after killAll shows that it was
    // ended, not that it finished.
    PMProcess* child = manager->startProcess({"/bin/sleep", "30"});
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ProcessManager::runningCount(), 1);
    manager->killAll();
    EXPECT_TRUE(manager->processes().isEmpty());
    // The killed object still exists here, cut off from its manager. `child` must not be used once
    // the events below have been handled.
    EXPECT_EQ(child->manager(), nullptr);
    EXPECT_EQ(ProcessManager::runningCount(), 0);
    ProcessConsoleEvents(); // the killed process object goes
    // The application's end cleans the manager up; a later use makes a new one.
    ReleaseConsoleApplication();
    // `manager` points to the former object from here on, so instance() is asked again.
    EnsureConsoleApplication();
    EXPECT_TRUE(ProcessManager::instance()->processes().isEmpty());
    ReleaseConsoleApplication();
}

// ---- Start-up tables ----------------------------------------------------------------------------

TEST(StartTables, FindTypesEndAtTheTerminatingRow)
{
    // The loop has no other bound than the row with classId -1. It counts rows 0 to 25, which
    // makes row 26, with its empty label, the terminating one.
    int n = 0;
    while (FindTypeTable[n].classId != -1)
        ++n;
    EXPECT_EQ(n, 26);
    EXPECT_STREQ(FindTypeTable[0].label, "Arc");
    EXPECT_STREQ(FindTypeTable[25].label, "Working");
    EXPECT_STREQ(FindTypeTable[26].label, "");
    EXPECT_TRUE(FindTypeIds().isEmpty());
    EXPECT_STREQ(MatchKeywords[6], "element:");
    EXPECT_STREQ(ReportNameSeparators[3], ":");
    EXPECT_EQ(UndefinedGroupDescription(), QStringLiteral("Undefined_Group"));
    EXPECT_TRUE(EmptyGroupDescription().isEmpty());
    EXPECT_TRUE(CurrentReportQueryName().isEmpty());
    EXPECT_EQ(TranslatorLoader()->ptr, AppTranslator());
    EXPECT_STREQ(HelpDocumentName, "TAV.pdf");
}

} // namespace
