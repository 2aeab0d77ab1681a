// Graph mode observers, the modified flag of the current document, the user message, the
// file-name extension helpers and the string length limit.
#include "console/graphmode.h"
#include "console/hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Observers and the refreshCommodityList hook both append here, so one comparison checks who was
// called and in which order. SetUp empties it before each test of the fixture.
std::vector<std::string> g_events;

// Logs a call as name and mode, such as "window:1". It keeps only the pointer to the name, so that
// string must outlive the observer; the tests pass literals.
struct Observer : GraphModeObserver {
    explicit Observer(const char* n) : name(n) {}
    void ChangeGraphMode(int mode) override { g_events.push_back(std::string(name) + ":" + std::to_string(mode)); }
    const char* name;
};

// The hooks installed by SetUp read these globals at each call, so a test can change the console's
// view midway. g_queryOpen decides whether the query hook hands out &g_queryFlag or null.
bool g_guiUpdates = true;
bool g_modelFlag = false;
bool g_queryFlag = false;
bool g_queryOpen = false;

class GraphModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_events.clear();
        g_guiUpdates = true;
        g_modelFlag = g_queryFlag = g_queryOpen = false;
        ConsoleServiceHooks& h = ConsoleHooks();
        h.guiUpdates = [] { return g_guiUpdates; };
        h.refreshCommodityList = [] { g_events.push_back("commodities"); };
        h.modelModifiedFlag = [] { return &g_modelFlag; };
        h.currentQueryModifiedFlag = []() -> bool* { return g_queryOpen ? &g_queryFlag : nullptr; };
        GraphModeManager::instance()->clearObservers();
    }
    // The test body's observers are locals and already destroyed when this runs, so they must be
    // dropped before setGraphMode could call them. The hooks are reset first, which keeps that
    // last mode change out of g_events.
    void TearDown() override
    {
        ConsoleHooks() = ConsoleServiceHooks{};
        GraphModeManager::instance()->clearObservers();
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    }
};

// The manager is shared by the whole process and the fixture leaves it at kGraphModeFlow, not
// unset. This test therefore fails if it is moved below the others or if the tests are shuffled.
TEST(GraphModeStart, UnsetUntilFirstSet)
{
    // Runs before any other test of this binary sets the mode (gtest runs suites in order).
    EXPECT_EQ(GraphModeManager::instance()->mode, kGraphModeUnset);
}

TEST_F(GraphModeTest, ObserversHearEverySetInOrder)
{
    Observer window("window"), tree("tree");
    GraphModeManager* m = GraphModeManager::instance();
    m->addObserver(&window);
    m->addObserver(&tree);
    // Adding an observer a second time has no effect: the count stays 2 and "window" is still
    // logged once per change.
    m->addObserver(&window);
    EXPECT_EQ(m->observers.size(), 2u);
    m->setGraphMode(kGraphModeFlow);
    // Setting the mode already in force notifies again. In the expected list "commodities" follows
    // the observers for mode 1 alone, and 7 is stored and passed on unchanged.
    m->setGraphMode(kGraphModeFlow);
    m->setGraphMode(kGraphModeMap);
    m->setGraphMode(7);
    EXPECT_EQ(m->mode, 7);
    EXPECT_EQ(g_events, (std::vector<std::string>{"window:1", "tree:1", "commodities", "window:1", "tree:1",
                                                  "commodities", "window:2", "tree:2", "window:7", "tree:7"}));
}

// Only the notification is held back. The new mode is still stored, and the empty log shows that
// the commodity refresh is skipped along with the observers.
TEST_F(GraphModeTest, NoNotificationWhileGuiUpdatesAreOff)
{
    Observer window("window");
    GraphModeManager* m = GraphModeManager::instance();
    m->addObserver(&window);
    g_guiUpdates = false;
    m->setGraphMode(kGraphModeFlow);
    EXPECT_EQ(m->mode, kGraphModeFlow);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(GraphModeTest, ModifiedFlagFollowsTheMode)
{
    GraphModeManager* m = GraphModeManager::instance();
    // In report mode the document's flag is the open query's. With g_queryOpen false the hook
    // returns null, so the set is dropped and the flag reads as false.
    m->setGraphMode(kGraphModeReport);
    // Report mode without an open report query: nothing changes.
    SetDocumentModified(true);
    EXPECT_FALSE(g_modelFlag);
    EXPECT_FALSE(IsDocumentModified());
    // SetModelModified reaches the model's flag in any case tried here, even in report mode, but
    // IsDocumentModified goes on looking at the query.
    SetModelModified(true);
    EXPECT_TRUE(g_modelFlag);
    EXPECT_FALSE(IsDocumentModified());
    g_queryOpen = true;
    SetDocumentModified(true);
    EXPECT_TRUE(g_queryFlag);
    EXPECT_TRUE(IsDocumentModified());
    // Back in map mode the document is the model again: clearing it resets g_modelFlag and leaves
    // the query's flag set.
    m->setGraphMode(kGraphModeMap);
    SetDocumentModified(false);
    EXPECT_FALSE(g_modelFlag);
    EXPECT_TRUE(g_queryFlag);
    EXPECT_FALSE(IsDocumentModified());
}

// With no hook to supply a flag, the document and model calls share one kept by the console:
// setting it through the first shows in both, and clearing it through the second clears the first.
// The hooks are reset here because this test has no fixture to do it.
TEST(ModifiedFlag, HeldByTheConsoleUntilTheQueryManagerRegisters)
{
    ConsoleHooks() = ConsoleServiceHooks{};
    GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    SetDocumentModified(true);
    EXPECT_TRUE(IsDocumentModified());
    EXPECT_TRUE(IsModelModified());
    SetModelModified(false);
    EXPECT_FALSE(IsDocumentModified());
}

struct ExtensionCase {
    const char* path;
    const char* extension;
    const char* result;
};

class ChangeExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ChangeExtension, Replaced)
{
    // Supplies the file name when the path has none. Its own extension is replaced too: "out/"
    // with ".smt" gives "out/untitled3.smt".
    ConsoleHooks().untitledFileName = [] { return std::string("untitled3.sym"); };
    EXPECT_EQ(ChangeFileExtension(GetParam().path, GetParam().extension), GetParam().result);
    ConsoleHooks().untitledFileName = nullptr;
}

// Only what follows the last dot of the file name is replaced, so "model.sym.gz" with "imp"
// becomes "model.sym.imp". Dots in directories don't count, with either kind of slash, and a
// leading dot in the extension is not doubled.
INSTANTIATE_TEST_SUITE_P(Table, ChangeExtension,
                         ::testing::Values(ExtensionCase{"C:/data/model.sym", "smt", "C:/data/model.smt"},
                                           ExtensionCase{"C:/my.dir/model", "sym", "C:/my.dir/model.sym"},
                                           ExtensionCase{"out/", ".smt", "out/untitled3.smt"},
                                           ExtensionCase{"", "sym", "untitled3.sym"},
                                           ExtensionCase{"a\\b.c\\file.x.y", "z", "a\\b.c\\file.x.z"},
                                           ExtensionCase{"model.sym.gz", "imp", "model.sym.imp"}));

class EnsureExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(EnsureExtension, Ensured)
{
    QString name = QString::fromUtf8(GetParam().path);
    EnsureFileExtension(name, GetParam().extension);
    EXPECT_EQ(name.toStdString(), GetParam().result);
}

// A matching extension is kept whatever its case, and an unrelated one is added to: "model.txt"
// becomes "model.txt.sym". The "gz" part is special: "a.sym.gz" loses it when "sym" is asked for,
// and "model.sym" gains it for "sym.gz".
INSTANTIATE_TEST_SUITE_P(
    Table, EnsureExtension,
    ::testing::Values(ExtensionCase{"model", "sym", "model.sym"}, ExtensionCase{"model.SYM", "sym", "model.SYM"},
                      ExtensionCase{"a.b.sym", "sym", "a.b.sym"}, ExtensionCase{"a.sym.gz", "sym", "a.sym"},
                      ExtensionCase{"a.b.c", "sym", "a.b.c.sym"}, ExtensionCase{"model.txt", "sym", "model.txt.sym"},
                      ExtensionCase{"model.sym", "sym.gz", "model.sym.gz"},
                      ExtensionCase{"model.txt", "sym.gz", "model.txt.sym.gz"},
                      ExtensionCase{"model.Sym.GZ", "sym.gz", "model.Sym.GZ"},
                      ExtensionCase{"a.b.c", "sym.gz", "a.b.c.sym.gz"}, ExtensionCase{"model", "sym.gz", "model.sym.gz"},
                      ExtensionCase{"/my.dir/model", "sym", "/my.dir/model.sym"}));

TEST(StringLimit, At256)
{
    ::testing::internal::CaptureStderr();
    SetMaxStringLength(256);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(MaxStringLength, 256);
    SetMaxStringLength(100);
    EXPECT_EQ(MaxStringLength, 100);
    ::testing::internal::CaptureStderr();
    // A length over the limit does not leave the former 100 in place: the value goes to 256, along
    // with the two lines of message.
    SetMaxStringLength(300);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error:String length exceeds 255 characters.\nMaximum String length set to 255 characters.\n");
    EXPECT_EQ(MaxStringLength, 256);
}

TEST(UserMessage, ConsoleModeWritesOneLine)
{
    ConsoleHooks() = ConsoleServiceHooks{};
    struct {
        const char* text;
        // A newline is added only where the text doesn't end in one, so the empty text still gives
        // one line.
        const char* written;
    } cases[] = {{"no newline", "no newline\n"}, {"one\n", "one\n"}, {"", "\n"}};
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        ShowUserMessage("%s", c.text);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.written);
    }
    ::testing::internal::CaptureStderr();
    ShowUserMessage("fExecute: command \"%s\" unavailable %.1f\n", "x", 2.5);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fExecute: command \"x\" unavailable 2.5\n");
}

} // namespace
