// The layout script commands "layout" and "formatgraph" on a started engine: the document is marked
// modified when a node moved (its position is saved with the model), and only then.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/graphmode.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "engine/startup.h"
#include "kernel/modelroot.h"

namespace fs = std::filesystem;

namespace {

class LayoutCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("TAV_NO_PANIC_SAVE", "1", 1);
        static const bool started = InitModelEngine() == 1;
        ASSERT_TRUE(started);
    }
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tav_layout_commands_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        GraphModeManager::instance()->setGraphMode(kGraphModeFlow);
    }
    void TearDown() override { fs::remove_all(dir); }

    static int Run(int id, std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        return FExecute(id, static_cast<int>(argv.size()), argv.data());
    }
    // A model file of the given lines, loaded; the load leaves the document unmodified.
    void Load(const std::string& lines) {
        const fs::path file = dir / "model.sym";
        std::ofstream(file) << lines;
        ASSERT_EQ(1, Run(script::kSymLoadFile, {"symloadfile", file.string()}));
        ASSERT_NE(nullptr, CurrentModelRoot());
        ASSERT_FALSE(IsDocumentModified());
    }

    fs::path dir;
};

// Three nodes in a chain, all at one place; the arrangement spreads them out.
const char* const kChain =
    "addcommodity <name> \"Steel\"\n"
    "addnode <type> \"Supply\" <name> \"a\" <x> 7 <y> 9\n"
    "addnode <type> \"Process\" <name> \"b\" <x> 7 <y> 9\n"
    "addnode <type> \"Demand\" <name> \"c\" <x> 7 <y> 9\n"
    "addattach <node> \"a\" <commodity> \"Steel\" <in> False\n"
    "addattach <node> \"b\" <commodity> \"Steel\" <in> True\n"
    "addattach <node> \"b\" <commodity> \"Steel\" <in> False\n"
    "addattach <node> \"c\" <commodity> \"Steel\" <in> True\n"
    "addarc <commodity> \"Steel\" <from> \"a\" <to> \"b\"\n"
    "addarc <commodity> \"Steel\" <from> \"b\" <to> \"c\"\n";
// The chain closed into the block "B" around b and c.
const std::string kChainInBlock = std::string(kChain) +
                                  "addnodetoset \"B\" \"b\" \"undefined\"\n"
                                  "addnodetoset \"B\" \"c\" \"undefined\"\n"
                                  "blockset \"B\"\n";
// One node: the layout leaves it where it is.
const char* const kOne = "addnode <type> \"Supply\" <name> \"solo\" <x> 7 <y> 9\n";

struct Case {
    const char* name;
    std::string model;
    int id;
    std::vector<std::string> words;
    bool modified;
};

TEST_F(LayoutCommands, MarkTheDocumentModifiedWhenANodeMoved) {
    const std::vector<Case> cases = {
        {"layout", kChain, script::kLayout, {"layout"}, true},
        {"layout of one node", kOne, script::kLayout, {"layout"}, false},
        {"formatgraph", kChain, script::kFormatGraph, {"formatgraph"}, true},
        {"formatgraph root", kChain, script::kFormatGraph, {"formatgraph", "root"}, true},
        {"formatgraph of a block", kChainInBlock, script::kFormatGraph, {"formatgraph", "B"}, true},
        {"formatgraph of no block", kChain, script::kFormatGraph, {"formatgraph", "a"}, false},
        {"formatgraph of an unknown name", kChain, script::kFormatGraph, {"formatgraph", "X"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.model);
        EXPECT_EQ(1, Run(c.id, c.words));
        EXPECT_EQ(c.modified, IsDocumentModified());
    }
}

TEST_F(LayoutCommands, ASecondArrangementThatMovesNothingLeavesTheFlagAlone) {
    Load(kChain);
    ASSERT_EQ(1, Run(script::kFormatGraph, {"formatgraph"}));
    ASSERT_TRUE(IsDocumentModified());
    SetDocumentModified(false);
    EXPECT_EQ(1, Run(script::kFormatGraph, {"formatgraph"}));
    EXPECT_FALSE(IsDocumentModified());
}

}  // namespace
