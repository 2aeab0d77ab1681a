// Fuzz target of command lines against the shipped descriptor TAVConnector.cdx: each input line
// is one word after the command name, matched by TclCommandLine::parse.
#include "fuzz/fuzz_support.h"

#include "foundation/tclFramework/tclcommand.h"
#include "foundation/util/kefexception.h"
#include "foundation/xml/xmlsaxparser.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <tcl.h>

#ifndef TAV_CONNECTOR_CDX_DIR
#error "TAV_CONNECTOR_CDX_DIR names the folder of the shipped TAVConnector.cdx"
#endif

namespace {
std::unique_ptr<XmlPlatformGuard> g_xml;
Tcl_Interp* g_interp = nullptr;
std::unique_ptr<TclCommand> g_command;

int NoCommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) { return TCL_OK; }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_xml = std::make_unique<XmlPlatformGuard>();
    g_interp = Tcl_CreateInterp();
    g_command = std::make_unique<TclCommand>(g_interp, TAV_CONNECTOR_CDX_DIR, "TAVConnector");
    try {
        g_command->registerCommand(NoCommand);
    } catch (const KefException& e) {
        std::fprintf(stderr, "cannot read the shipped descriptor: %s\n", e.what());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Tcl_Obj*> words;
    words.push_back(Tcl_NewStringObj(g_command->getFullCommandName().c_str(), -1));
    for (size_t start = 0; start <= text.size() && words.size() < 64;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start || end < text.size())
            words.push_back(Tcl_NewStringObj(text.data() + start, static_cast<int>(end - start)));
        start = end + 1;
    }
    for (Tcl_Obj* word : words)
        Tcl_IncrRefCount(word);
    try {
        TclCommandLine line(nullptr, g_interp, static_cast<int>(words.size()), words.data());
        line.parse(*g_command->getDescriptor());
        (void)line.getSubCommand();
    } catch (const KefException&) {
    } catch (const std::exception&) {
    }
    for (Tcl_Obj* word : words)
        Tcl_DecrRefCount(word);
    return 0;
}
