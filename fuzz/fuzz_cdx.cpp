// Fuzz target of command descriptors: each input is a ".cdx" file, read by
// TclCommand::registerCommand through the DOM parser.
#include "fuzz/fuzz_support.h"

#include "foundation/tclFramework/tclcommand.h"
#include "foundation/util/kefexception.h"
#include "foundation/xml/xmlsaxparser.h"

#include <exception>
#include <memory>

#include <tcl.h>

namespace {
std::unique_ptr<XmlPlatformGuard> g_xml;
Tcl_Interp* g_interp = nullptr;

int NoCommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) { return TCL_OK; }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_xml = std::make_unique<XmlPlatformGuard>();
    g_interp = Tcl_CreateInterp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::WriteScratchFile("fuzz.cdx", data, size);
    TclCommand command(g_interp, fuzzsupport::ScratchDir(), "fuzz");
    try {
        command.registerCommand(NoCommand);
        // The command exists now under its full name; it goes again so the next input starts clean.
        Tcl_DeleteCommand(g_interp, command.getFullCommandName().c_str());
    } catch (const KefException&) {
    } catch (const std::exception&) {
    }
    return 0;
}
