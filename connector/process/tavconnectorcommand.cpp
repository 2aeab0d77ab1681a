// The tav::model command: creation and registration, dispatch, and the five sub-command handlers.
#include "connector/process/tavconnectorcommand.h"

#include "connector/process/tavflow.h"
#include "foundation/util/connectorlog.h"
#include "foundation/util/kefexception.h"

// Registers tav::model with the Tcl interpreter and turns its five sub-commands into work on
// process-wide objects: refresh and publish drive the translator and a flow registry, the other
// three change the log's settings. Tcl enters through objCmdProc, which dispatches to static
// handlers; these take no arguments and fetch theirs from the one instance's command line, so
// Create has to come first. Both model commands clear the first logged error, initialize the
// translator, run their registry and then fail if an error was logged meanwhile.
TavConnectorCommand* TavConnectorCommand::pInstance = nullptr;

std::string GetTavLibraryDirectory(Tcl_Interp* interp)
{
    const char* directory = Tcl_GetVar(interp, "tav::library", TCL_GLOBAL_ONLY);
    if (!directory)
        throw KefException("initialization failed: variable tav::library is undefined");
    return directory;
}

TavConnectorCommand::TavConnectorCommand(Tcl_Interp* interp, const std::string& libraryDirectory)
    : TclCommand(interp, libraryDirectory, "TAVConnector")
{
}

TavConnectorCommand::~TavConnectorCommand() = default;

void TavConnectorCommand::Create(Tcl_Interp* interp)
{
    // The library variable is read before pInstance is assigned, so when it is undefined the throw
    // leaves the pointer null and a later call tries again. Once made, the object stays for the
    // rest of the process.
    if (!pInstance)
        pInstance = new TavConnectorCommand(interp, GetTavLibraryDirectory(interp));
    pInstance->registerCommand(&TavConnectorCommand::objCmdProc);
    try {
        pInstance->addSubCommand("refresh", &TavConnectorCommand::refreshModel);
        pInstance->addSubCommand("publish", &TavConnectorCommand::publishModel);
        pInstance->addSubCommand("enableLogging", &TavConnectorCommand::enableLogging);
        pInstance->addSubCommand("loggingLevel", &TavConnectorCommand::loggingLevel);
        pInstance->addSubCommand("logToFile", &TavConnectorCommand::logToFile);
    } catch (const KefException&) {
        // A descriptor that lacks one of them leaves no command that knows only some.
        Tcl_DeleteCommand(interp, pInstance->getFullCommandName().c_str());
        throw;
    }
}

int TavConnectorCommand::objCmdProc(ClientData clientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    REQUIRE(NULL != pInstance);
    return pInstance->dispatch(clientData, interp, objc, objv);
}

namespace {
// A command that logged an error ends with an error naming the first one, even though its files
// were written: the error says what they lack.
void FailOnLoggedError()
{
    if (!ConnectorLog::FirstError().empty())
        throw KefException(ConnectorLog::FirstError());
}
}  // namespace

int TavConnectorCommand::refreshModel()
{
    ConnectorLog::Trace(1, "TavConnectorCommand::refreshModel() called");
    REQUIRE(NULL != pInstance);
    TclCommandLine& commandLine = pInstance->getCommandLine();
    // Cleared before Initialize, so an error logged while the configuration loads fails this
    // command too, while one from an earlier command does not.
    ConnectorLog::ClearFirstError();
    translator.Initialize(pInstance->getInterp());
    ConnectorLog::Trace(1, "TavConnectorCommand:Run() called");
    refreshRegistry.Run(commandLine, false);
    ConnectorLog::Trace(1, "TavConnectorCommand::refreshModel() finished");
    FailOnLoggedError();
    return TCL_OK;
}

int TavConnectorCommand::publishModel()
{
    REQUIRE(NULL != pInstance);
    TclCommandLine& commandLine = pInstance->getCommandLine();
    ConnectorLog::ClearFirstError();
    translator.Initialize(pInstance->getInterp());
    // Initialize switches publish mode off, so the mode is set after it. When Run throws, the line
    // that switches it off again is skipped, and the next command's Initialize does that.
    translator.SetPublishMode(true);
    publishRegistry.Run(commandLine, true);
    translator.SetPublishMode(false);
    FailOnLoggedError();
    return TCL_OK;
}

namespace {
std::uint32_t MessageTypeCode(const std::string& word)
{
    if (word == "trace")
        return ConnectorLog::TraceType;
    if (word == "warning")
        return ConnectorLog::WarningType;
    if (word == "error")
        return ConnectorLog::ErrorType;
    // The comparison is exact: "Warning" with a capital, if passed in so, ends here.
    throw KefException("Unknown message type: " + word + ". Use one of [error, warning, trace]");
}
}  // namespace

int TavConnectorCommand::enableLogging()
{
    REQUIRE(NULL != pInstance);
    TclCommandLine& commandLine = pInstance->getCommandLine();
    // The message type comes before the switch on the command line; an unknown word throws before
    // the log is touched.
    const std::uint32_t type = MessageTypeCode(commandLine.getNextString(true));
    const bool on = commandLine.getNextBool();
    ConnectorLog::Instance().EnableMessageType(type, on);
    return TCL_OK;
}

int TavConnectorCommand::loggingLevel()
{
    REQUIRE(NULL != pInstance);
    TclCommandLine& commandLine = pInstance->getCommandLine();
    const std::uint32_t type = MessageTypeCode(commandLine.getNextString(true));
    const int level = commandLine.getNextInt();
    ConnectorLog::Instance().SetMessageLevel(type, static_cast<std::uint32_t>(level));
    return TCL_OK;
}

int TavConnectorCommand::logToFile()
{
    REQUIRE(NULL != pInstance);
    ConnectorLog::Instance().SetLogToFile(pInstance->getCommandLine().getNextBool());
    return TCL_OK;
}
