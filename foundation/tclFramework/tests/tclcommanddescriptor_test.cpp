// Descriptor classes on their own: identifiers, usage texts, sub-command lists and matching, and
// the connector's own descriptor file.
#include "foundation/tclFramework/tclcommand.h"

#include <gtest/gtest.h>

namespace {

// Builds descriptors by hand to check names, usage texts and matching without a file or an
// interpreter, then loads the connector's own descriptor through TclCommand. In the hand-built
// case arguments are first linked into lists by raw pointer and then handed to the descriptor.
// That order works because moving a unique_ptr leaves the object at its address, so the links stay
// valid.
const std::string kDescriptorData = std::string(TAV_TESTDATA_DIR) + "/connector/foundation";

TEST(TclCommandDescriptorTest, SubCommandListOrderAndForms)
{
    struct Case { std::vector<std::string> names; const char* list; };
    // The names are given unsorted, and the expected text is in byte order, which puts capitals
    // first: "Zed" comes before "a".
    const Case cases[] = {
        {{"refresh"}, "refresh"},
        {{"refresh", "publish"}, "publish, or refresh"},
        {{"refresh", "publish", "logToFile", "loggingLevel", "enableLogging"},
         "enableLogging, logToFile, loggingLevel, publish, or refresh"},
        {{"b", "Zed", "a"}, "Zed, a, or b"},
    };
    for (const Case& c : cases) {
        // A new descriptor for each row, since names added earlier would otherwise appear in the
        // next list.
        TclCommandDescriptor descriptor("model", "tav", "1");
        for (const std::string& name : c.names)
            descriptor.addSubCommand(name, std::make_unique<TclSubCommand>("tav::model", name));
        EXPECT_EQ(descriptor.getSubCommandList(), c.list);
        EXPECT_TRUE(descriptor.hasSubCommands());
    }
}

TEST(TclCommandDescriptorTest, MatchingOfOptionsAndPositionals)
{
    TclCommandDescriptor descriptor("model", "tav", "1");
    auto sub = std::make_unique<TclSubCommand>("tav::model", "refresh");
    auto packages = std::make_unique<TclOptionArgument>("refresh", "-packages");
    // The option's identifier serves as the parent, which gives the three-part
    // "refresh:-packages:names" and keeps the value apart from a refresh argument called names.
    auto list = std::make_unique<TclSimpleArgument>(packages->getIdentifier(), "names", "list");
    packages->getArgumentList().add(list.get());
    auto gzip = std::make_unique<TclOptionArgument>("refresh", "-gzip");
    auto from = std::make_unique<TclSimpleArgument>("refresh", "from", "string");
    // Linked before the moves below; afterwards these unique_ptr variables are null and get()
    // would add null pointers.
    sub->getArgumentList().add(packages.get());
    sub->getArgumentList().add(gzip.get());
    sub->getArgumentList().add(from.get());
    EXPECT_EQ(sub->getUsage(), "tav::model refresh ?-packages names? ?-gzip? from");
    EXPECT_EQ(list->getIdentifier(), "refresh:-packages:names");
    // Refers into the sub-command object, so it outlives the move of sub and lasts as long as
    // descriptor keeps that entry.
    const TclArgumentList& arguments = sub->getArgumentList();
    descriptor.addArgument(std::move(list));
    descriptor.addArgument(std::move(packages));
    descriptor.addArgument(std::move(gzip));
    descriptor.addArgument(std::move(from));
    descriptor.addSubCommand("refresh", std::move(sub));

    struct Case { std::vector<std::string> words; std::vector<std::string> identifiers; };
    // In the last row wordCount is 3 and -packages stands at index 2. Its nested list starts at 3
    // and reports a missing value, index becomes 4, -gzip is passed over and from reports the
    // second one.
    const Case cases[] = {
        {{"x"}, {"refresh:from"}},
        {{"-gzip", "x"}, {"refresh:-gzip", "refresh:from"}},
        {{"-packages", "{a b}", "-gzip", "x"}, {"refresh:-packages", "refresh:-packages:names", "refresh:-gzip", "refresh:from"}},
        {{"-gzip", "-packages", "{a}", "x"}, {"refresh:-gzip", "refresh:from"}},  // out of order: too few identifiers
        {{}, {"Expecting more arguments"}},
        {{"-packages"}, {"refresh:-packages", "Expecting more arguments", "Expecting more arguments"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"model", "refresh"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        std::vector<std::string> identifiers;
        // Starts at 2 to skip the command and sub-command words, so the row without words begins
        // with index equal to wordCount.
        arguments.match(identifiers, words, 2, static_cast<int>(words.size()));
        EXPECT_EQ(identifiers, c.identifiers) << c.words.size();
    }
}

TEST(TclCommandDescriptorTest, UnnamedSubCommandMeansNoSubCommandWord)
{
    TclCommandDescriptor descriptor("pair", "kef", "1");
    descriptor.addSubCommand("", std::make_unique<TclSubCommand>("kef::pair", ""));
    // One sub-command is stored, yet the answer is false because its name is empty.
    EXPECT_FALSE(descriptor.hasSubCommands());
    EXPECT_TRUE(descriptor.getSubCommand("").isUnnamed());
    // The empty name and empty argument list are left out together with their leading blanks.
    EXPECT_EQ(descriptor.getSubCommand("").getUsage(), "kef::pair");
}

TEST(TclCommandDescriptorTest, ConnectorDescriptorDeclaresTheModelCommand)
{
    Tcl_FindExecutable(nullptr);
    Tcl_Interp* interp = Tcl_CreateInterp();
    TclCommand command(interp, kDescriptorData, "TAVConnector");
    // The callback is there only to complete the registration, which loads the descriptor; no
    // script runs in this test.
    command.registerCommand([](ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) { return TCL_OK; });
    const TclCommandDescriptor& descriptor = *command.getDescriptor();
    EXPECT_EQ(command.getFullCommandName(), "tav::model");
    EXPECT_EQ(descriptor.getSubCommandList(), "enableLogging, logToFile, loggingLevel, publish, or refresh");
    // The order in these texts is also the order in which options are accepted. The two
    // directories stand in opposite order in refresh and publish.
    EXPECT_EQ(descriptor.getSubCommand("refresh").getUsage(),
              "tav::model refresh ?-packages packageList? ?-gzip? inputDirectory outputDirectory ?-mgr managerFile? ?-uomRev?");
    EXPECT_EQ(descriptor.getSubCommand("publish").getUsage(),
              "tav::model publish ?-csv? ?-gzip? ?-packages packageList? outputDirectory inputDirectory");
    for (const char* id : {"refresh:-packages", "refresh:-gzip", "refresh:-mgr", "refresh:-uomRev", "publish:-csv",
                           "publish:-gzip", "publish:-packages", "enableLogging:messageType", "loggingLevel:level",
                           "logToFile:enable"})
        EXPECT_TRUE(descriptor.hasArgument(id)) << id;
    Tcl_DeleteInterp(interp);
}

}  // namespace
