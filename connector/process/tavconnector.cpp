// TavConnector's entry: prepares the XML library, takes "-log <path>" off the end of the command
// line and hands over to the Tcl shell with the static packages "Kef" and "Tav".
#include "connector/process/tavconnectorcommand.h"
#include "foundation/util/connectorlog.h"
#include "foundation/util/kefexception.h"
#include "foundation/xml/xmlsaxparser.h"

#include <cstring>

#include <tcl.h>

namespace {
void ConnectorExitHandler(ClientData clientData)
{
    Tcl_Eval(static_cast<Tcl_Interp*>(clientData), "puts \"Exiting Connector...\"");
}

void EmptyExitHandler(ClientData) {}
}  // namespace

extern "C" int TavConnector_Init(Tcl_Interp* interp)
{
    try {
        TavConnectorCommand::Create(interp);
    } catch (const KefException& e) {
        Tcl_SetResult(interp, const_cast<char*>(e.what()), TCL_VOLATILE);
        return TCL_ERROR;
    }
    Tcl_CreateExitHandler(&ConnectorExitHandler, interp);
    return TCL_OK;
}

extern "C" int Kef_Init(Tcl_Interp*)
{
    Tcl_CreateExitHandler(&EmptyExitHandler, nullptr);
    return TCL_OK;
}

namespace {
int ConnectorAppInit(Tcl_Interp* interp)
{
    if (Tcl_Init(interp) == TCL_ERROR)
        return TCL_ERROR;
    Tcl_StaticPackage(nullptr, "Kef", Kef_Init, nullptr);
    Tcl_StaticPackage(nullptr, "Tav", TavConnector_Init, nullptr);
    Tcl_SetVar(interp, "tcl_rcFileName", "~/tavconnectorrc.tcl", TCL_GLOBAL_ONLY);
    return TCL_OK;
}
}  // namespace

int main(int argc, char** argv)
{
    XmlPlatformGuard xmlPlatform;
    if (argc >= 3 && std::strcmp(argv[argc - 2], "-log") == 0) {
        SetConnectorLogFileName(argv[argc - 1]);
        argc -= 2;
    }
    Tcl_Main(argc, argv, ConnectorAppInit);
    return 0;
}
