// A test command built from a fixture descriptor in an embedded Tcl 8.6 interpreter: sub-command
// selection, argument matching, typed values, usage and error texts, exceptions as Tcl errors.
#include "foundation/tclFramework/tclcommand.h"
#include "foundation/util/kefexception.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Runs Tcl scripts against a TclCommand subclass and compares what its handlers record, or the
// interpreter's error result, with the expected text. The fixture builds a new interpreter and
// command for each test. A static pointer leads from the Tcl callback and the handlers back to the
// command object whose call is running, and the handlers read their words from that object's
// command line. A test that calls a second command has to redirect the pointer first and restore
// it at the end.
const std::string kData = std::string(TAV_TESTDATA_DIR) + "/connector/foundation";

// Handlers assign this after their last read, so a call that fails while reading a word leaves it
// as Eval cleared it.
std::string recorded;
// Switches handler behaviour: 1 and 2 make zap throw, 9 lets collect accept an empty list, and
// with other values zap just returns TCL_ERROR.
int zapMode = 0;

// Adds no blanks of its own, so a blank left on an element by the list reading would show: {a { b
// } c} has to come out as a,b,c.
std::string Join(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

// The handlers are static and take no parameters, so pInstance is their way to the current command
// line. It does not own the command; whoever sets it keeps the object alive.
class ProbeCommand : public TclCommand {
public:
    using TclCommand::TclCommand;
    static ProbeCommand* pInstance;

    // Has the plain function signature Tcl expects and passes the call on to dispatch of the
    // object pInstance names at that moment, whichever Tcl command was called.
    static int objCmdProc(ClientData clientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
    {
        REQUIRE(NULL != pInstance);
        return pInstance->dispatch(clientData, interp, objc, objv);
    }

    static int count()
    {
        recorded = "count=" + std::to_string(pInstance->getCommandLine().getNextInt());
        return TCL_OK;
    }
    static int switchOn()
    {
        TclCommandLine& line = pInstance->getCommandLine();
        // The argument true admits an empty word, so switch {} off gives an empty kind; collect
        // passes false and rejects { } for from. The read has its own statement because the
        // operands of + have no fixed evaluation order, and kind must be taken before the bool.
        const std::string kind = line.getNextString(true);
        recorded = "kind=" + kind + " on=" + (line.getNextBool() ? "1" : "0");
        return TCL_OK;
    }
    static int collect()
    {
        TclCommandLine& line = pInstance->getCommandLine();
        std::string text;
        // A match also uses up the option word, so the next read gets its value, or the following
        // argument for an option without one. The checks have to stand in declared order, since
        // identifiers arrive in that order.
        if (line.nextArgumentIs("collect:-items"))
            text += "items=" + Join(line.getNextStringList(zapMode == 9)) + " ";
        if (line.nextArgumentIs("collect:-gzip"))
            text += "gzip ";
        text += "from=" + line.getNextString(false) + " ";
        text += "to=" + line.getNextString(false);
        if (line.nextArgumentIs("collect:-mgr"))
            text += " mgr=" + line.getNextString(false);
        recorded = text;
        return TCL_OK;
    }
    static int zap()
    {
        if (zapMode == 1)
            throw std::runtime_error("boom");
        if (zapMode == 2)
            throw 42;
        return TCL_ERROR;  // a handler may fail without a message
    }
};
ProbeCommand* ProbeCommand::pInstance = nullptr;

class TclCommandTest : public ::testing::Test {
protected:
    // Tcl wants this initialisation before the first interpreter is created; once for the suite is
    // enough.
    static void SetUpTestSuite() { Tcl_FindExecutable(nullptr); }

    void SetUp() override
    {
        interp = Tcl_CreateInterp();
        command = std::make_unique<ProbeCommand>(interp, kData, "sample");
        ProbeCommand::pInstance = command.get();
        // Loads the descriptor, so it has to come before the addSubCommand calls, which abort
        // without one.
        command->registerCommand(&ProbeCommand::objCmdProc);
        command->addSubCommand("count", &ProbeCommand::count);
        command->addSubCommand("switch", &ProbeCommand::switchOn);
        command->addSubCommand("collect", &ProbeCommand::collect);
        command->addSubCommand("Zap", &ProbeCommand::zap);
        recorded.clear();
        zapMode = 0;
    }
    void TearDown() override
    {
        // The interpreter goes first, so the Tcl command is gone before the object that serves it
        // is destroyed.
        Tcl_DeleteInterp(interp);
        ProbeCommand::pInstance = nullptr;
        command.reset();
    }

    // "ok: <recorded>" or "error: <result>".
    std::string Eval(const std::string& script)
    {
        // Cleared for each script, so that text from an earlier call cannot pass as this one's
        // result.
        recorded.clear();
        const int code = Tcl_Eval(interp, script.c_str());
        if (code == TCL_OK)
            return "ok: " + recorded;
        return "error: " + std::string(Tcl_GetStringResult(interp));
    }

    Tcl_Interp* interp = nullptr;
    std::unique_ptr<ProbeCommand> command;
};

TEST_F(TclCommandTest, RegisteredUnderTheDescriptorsFullName)
{
    // The command name comes from inside the descriptor, while the path is built from the
    // directory and the file name "sample" given to the constructor.
    EXPECT_EQ(command->getFullCommandName(), "kef::probe");
    EXPECT_EQ(command->getDescriptorPath(), kData + "/sample.cdx");
    // Calling plain probe inside the namespace shows that the command really lives in kef.
    EXPECT_EQ(Eval("namespace eval kef { probe count 3 }"), "ok: count=3");
}

TEST_F(TclCommandTest, CallsAndTheirResults)
{
    struct Case { const char* script; const char* result; };
    // All rows run on one command object, so a failed call must not disturb the next. Word counts
    // are judged against the identifiers: -gzip -items {a} in out makes 7 words with the command
    // and sub-command, but matches only probe, collect, -gzip, from and to, hence the usage error.
    // In the other direction, in out -mgr is 5 words and yields 6 entries, the last reporting the
    // missing value.
    const Case cases[] = {
        // sub-command selection
        {"kef::probe", "error: kef::probe: wrong # args: should be \"kef::probe sub-command ?arg arg ...?\""},
        {"kef::probe bogus", "error: kef::probe: bad sub-command \"bogus\": must be Zap, collect, count, or switch"},
        {"kef::probe Count 1", "error: kef::probe: bad sub-command \"Count\": must be Zap, collect, count, or switch"},
        {"kef::probe { count\n} 5", "ok: count=5"},
        // word counts and usage
        {"kef::probe count", "error: kef::probe: wrong # args: should be kef::probe count value"},
        {"kef::probe count 1 2", "error: kef::probe: wrong # args: should be kef::probe count value"},
        // typed values
        {"kef::probe count -17", "ok: count=-17"},
        {"kef::probe count 0x10", "ok: count=16"},
        {"kef::probe count abc", "error: kef::probe: illegal argument: error converting \"abc\" to integer value."},
        {"kef::probe switch trace yes", "ok: kind=trace on=1"},
        {"kef::probe switch {} off", "ok: kind= on=0"},
        {"kef::probe switch trace 1", "ok: kind=trace on=1"},
        {"kef::probe switch trace maybe", "error: kef::probe: illegal argument: error converting \"maybe\" to bool value."},
        // options in declared order, lists, dates as text
        {"kef::probe collect in 2024-01-31", "ok: from=in to=2024-01-31"},
        {"kef::probe collect -items {a { b } c} -gzip in 2024-01-31 -mgr m.mgr",
         "ok: items=a,b,c gzip from=in to=2024-01-31 mgr=m.mgr"},
        {"kef::probe collect -gzip in out", "ok: gzip from=in to=out"},
        {"kef::probe collect -gzip -items {a} in out",
         "error: kef::probe: wrong # args: should be kef::probe collect ?-items names? ?-gzip? from to ?-mgr file?"},
        {"kef::probe collect -items {a a} in out", "error: kef::probe: illegal argument: duplicate elements in \"names\"."},
        {"kef::probe collect -items {a { a}} in out", "error: kef::probe: illegal argument: duplicate elements in \"names\"."},
        {"kef::probe collect -items {} in out", "error: kef::probe: illegal argument: invalid empty element in \"names\"."},
        {"kef::probe collect -items {a { }} in out", "error: kef::probe: illegal argument: invalid empty element in \"names\"."},
        {"kef::probe collect -items {a {b}c} in out",
         "error: kef::probe: illegal argument: error converting list \"a {b}c\" to std::string list."},
        {"kef::probe collect { } out", "error: kef::probe: illegal argument: invalid empty \"from\" argument."},
        {"kef::probe collect in out -mgr",
         "error: kef::probe: wrong # args: should be kef::probe collect ?-items names? ?-gzip? from to ?-mgr file?"},
        // a positional argument takes whatever word is current, even one spelling an option
        {"kef::probe collect -mgr out", "ok: from=-mgr to=out"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.script), c.result) << c.script;
}

TEST_F(TclCommandTest, ExceptionsOfHandlersBecomeTclErrors)
{
    zapMode = 1;
    // Errors from exceptions that are not KefException carry no "kef::probe:" prefix, unlike the
    // argument errors above.
    EXPECT_EQ(Eval("kef::probe Zap"), "error: Unexpected error: boom");
    zapMode = 2;
    EXPECT_EQ(Eval("kef::probe Zap"), "error: Unrecognizable exception.");
    zapMode = 0;
    // Only the return code is compared, because in this mode the handler sets no message.
    EXPECT_EQ(Tcl_Eval(interp, "kef::probe Zap"), TCL_ERROR);
}

TEST_F(TclCommandTest, EmptyListAllowedWhenTheHandlerSaysSo)
{
    // Mode 9 acts on collect, not on zap: it passes true to getNextStringList, and {} then reads
    // as a list without elements.
    zapMode = 9;
    EXPECT_EQ(Eval("kef::probe collect -items {} in out"), "ok: items= from=in to=out");
}

TEST_F(TclCommandTest, CommandLineOfAFailedCallStaysUntilTheNext)
{
    Eval("kef::probe collect -items {x x} -gzip in out");
    const TclCommandLine& failed = command->getCommandLine();
    // The identifiers after the failing list are present too, because the whole call is matched
    // before the handler starts reading.
    EXPECT_EQ(failed.getArgumentIdentifiers(),
              (std::vector<std::string>{"probe", "collect", "collect:-items", "collect:-items:names", "collect:-gzip",
                                        "collect:from", "collect:to"}));
    // Counted from the command word: probe is 0, collect 1, -items 2 and its value 3. The option
    // word was used up; the rejected value was not.
    EXPECT_EQ(failed.getCurrentIndex(), 3);  // the failed read did not move on
    Eval("kef::probe count 1");
    EXPECT_EQ(command->getCommandLine().getArgumentIdentifiers(),
              (std::vector<std::string>{"probe", "count", "count:value"}));
    // One past the last of three words, so the handler has read everything.
    EXPECT_EQ(command->getCommandLine().getCurrentIndex(), 3);
}

TEST_F(TclCommandTest, UnnamedSubCommand)
{
    ProbeCommand pair(interp, kData, "pair");
    pair.registerCommand(&ProbeCommand::objCmdProc);
    ProbeCommand* saved = ProbeCommand::pInstance;
    // Both the callback and the lambda below go through this pointer, so it must name pair before
    // the first call.
    ProbeCommand::pInstance = &pair;
    pair.addSubCommand("", [] {
        TclCommandLine& line = ProbeCommand::pInstance->getCommandLine();
        // Read in a separate statement so that a is taken before b, whatever order the expression
        // below is evaluated in.
        const std::string a = line.getNextString(false);
        recorded = "a=" + a + " b=" + std::to_string(line.getNextInt());
        return TCL_OK;
    });
    EXPECT_EQ(Eval("kef::pair x 3"), "ok: a=x b=3");
    // The parent identifier is empty here and getIdentifier still adds the colon, which gives
    // ":a". No sub-command entry stands between the command and its arguments.
    EXPECT_EQ(pair.getCommandLine().getArgumentIdentifiers(), (std::vector<std::string>{"pair", ":a", ":b"}));
    EXPECT_EQ(Eval("kef::pair x"), "error: kef::pair: wrong # args: should be kef::pair a b");
    EXPECT_EQ(Eval("kef::pair x 3 4"), "error: kef::pair: wrong # args: should be kef::pair a b");
    ProbeCommand::pInstance = saved;
}

TEST_F(TclCommandTest, MissingAndDamagedDescriptorsThrowAndRegisterNothing)
{
    struct Case { const char* file; std::string message; };
    const Case cases[] = {
        {"absent", "command definition file \"" + kData + "/absent.cdx\" missing."},
        {"duplicate_argument", "Invalid command descriptor: argument \"run:-gzip\" declared twice"},
        {"missing_attribute",
         "Invalid XML document " + kData + "/missing_attribute.cdx: element \"command\" has no attribute \"version\""},
        {"two_commands", "Invalid XML document " + kData + "/two_commands.cdx: expected one \"command\" element, found 2"},
        {"no_subcommand", "Invalid command descriptor " + kData + "/no_subcommand.cdx: no subCommand declared"},
    };
    for (const Case& c : cases) {
        ProbeCommand broken(interp, kData, c.file);
        try {
            // Must throw KefException; another exception type would leave the loop and fail the
            // test.
            broken.registerCommand(&ProbeCommand::objCmdProc);
            ADD_FAILURE() << c.file << " registered";
        } catch (const KefException& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // A failed registration leaves no descriptor behind, so a null pointer tells that the
        // command is not usable.
        EXPECT_EQ(broken.getDescriptor(), nullptr);
    }
    // What the malformed document prints to stderr is captured and dropped; the check rests on the
    // exception.
    testing::internal::CaptureStderr();
    ProbeCommand malformed(interp, kData, "malformed");
    try {
        malformed.registerCommand(&ProbeCommand::objCmdProc);
        ADD_FAILURE() << "malformed registered";
    } catch (const KefException& e) {
        // rfind with position 0 can match only at the start, so this tests the prefix and leaves
        // the parser's own wording open.
        EXPECT_EQ(std::string(e.what()).rfind("Unable to parse XML: ", 0), 0u) << e.what();
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Tcl_FindCommand(interp, "kef::dup", nullptr, 0), nullptr);
    EXPECT_EQ(Tcl_FindCommand(interp, "kef::cut", nullptr, 0), nullptr);
}

TEST(TclCommandDeathTest, HandlerBeforeTheDescriptorAborts)
{
    // Needed again because this test does not use the fixture, whose suite set-up makes the same
    // call.
    Tcl_FindExecutable(nullptr);
    Tcl_Interp* interp = Tcl_CreateInterp();
    ProbeCommand probe(interp, kData, "sample");
    // The statement runs in a child process, so the abort does not end the test program. The
    // expected text is a regular expression, hence the escaped parentheses.
    EXPECT_DEATH(probe.addSubCommand("count", &ProbeCommand::count), "REQUIRE\\(NULL != pCommandDescriptor\\)");
    Tcl_DeleteInterp(interp);
}

// A descriptor file that does not fit the program's handlers is damaged data: a handler for a
// sub-command it does not declare, a declared sub-command without a handler, a handler reading
// more words than declared or a word as another type fail with a message, never the process.
TEST_F(TclCommandTest, DescriptorThatDoesNotFitTheHandlersFailsTheCall)
{
    try {
        command->addSubCommand("nothing", &ProbeCommand::count);
        ADD_FAILURE() << "an undeclared sub-command took a handler";
    } catch (const KefException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Invalid command descriptor " + kData + "/sample.cdx: sub-command \"nothing\" not declared");
    }
    auto* saved = ProbeCommand::pInstance;
    ProbeCommand damaged(interp, kData, "mismatched");
    ProbeCommand::pInstance = &damaged;
    damaged.registerCommand(&ProbeCommand::objCmdProc);
    damaged.addSubCommand("count", &ProbeCommand::count);
    // The handler reads two words where this descriptor declares fewer: in "switch on" the string
    // read takes "on" and the bool read finds nothing left.
    damaged.addSubCommand("switch", &ProbeCommand::switchOn);
    damaged.addSubCommand("collect", &ProbeCommand::collect);
    struct Case { const char* call; std::string result; };
    // The last row shows that a declared sub-command without a handler does not stop registration;
    // the error comes when it is called.
    const Case cases[] = {
        {"kef::bad count 3", "error: kef::bad: Invalid command descriptor: argument \"count:n\" is declared as \"string\" but read as \"int\""},
        {"kef::bad switch on", "error: kef::bad: Invalid command descriptor: sub-command \"switch\" declares fewer arguments than its handler reads"},
        {"kef::bad collect -items {a b} x y", "error: kef::bad: Invalid command descriptor: argument \"collect:-items:list\" is declared as \"int\" but read as \"list\""},
        {"kef::bad extra", "error: kef::bad: Invalid command descriptor " + kData + "/mismatched.cdx: sub-command \"extra\" is none of this command's"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.call), c.result) << c.call;
    // damaged is destroyed at the end of this scope, so the pointer must not keep naming it.
    ProbeCommand::pInstance = saved;
}

}  // namespace
