// TavConnectorCommand: the connector's one Tcl object command (tav::model as the descriptor
// "TAVConnector.cdx" in $tav::library declares it) with refresh, publish and the log settings.
#pragma once

#include "foundation/tclFramework/tclcommand.h"

#include <string>

#include <tcl.h>

class TavConnectorCommand : public TclCommand {
public:
    ~TavConnectorCommand() override;

    // Creates the command object on the first call (reading tav::library), then registers the Tcl
    // command and its sub-command handlers; a later call registers the existing object again.
    static void Create(Tcl_Interp* interp);
    static TavConnectorCommand* Instance() { return pInstance; }

    static int objCmdProc(ClientData clientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

    static int refreshModel();
    static int publishModel();
    static int enableLogging();
    static int loggingLevel();
    static int logToFile();

private:
    TavConnectorCommand(Tcl_Interp* interp, const std::string& libraryDirectory);

    static TavConnectorCommand* pInstance;
};

// The value of the global Tcl variable tav::library; throws when it is undefined.
std::string GetTavLibraryDirectory(Tcl_Interp* interp);
