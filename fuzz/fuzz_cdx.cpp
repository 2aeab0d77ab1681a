// Fuzz target of command descriptors: each input is a ".cdx" file, read by
// TclCommand::registerCommand through the DOM parser; every sub-command it declares then gets a
// handler that reads words the way the program's handlers do (of types the input's first bytes
// choose), and is called with a few words, so that a descriptor that does not fit its handlers
// must fail the call, not the process.
#include "fuzz/fuzz_support.h"

#include "foundation/tclFramework/tclcommand.h"
#include "foundation/util/kefexception.h"
#include "foundation/xml/xmlsaxparser.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <tcl.h>

namespace {
std::unique_ptr<XmlPlatformGuard> g_xml;
Tcl_Interp* g_interp = nullptr;

int NoCommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) { return TCL_OK; }

TclCommand* g_command = nullptr;
std::string g_reads;  // one read per byte: int, bool, string, list or an option test

int ReadWords()
{
    TclCommandLine& line = g_command->getCommandLine();
    for (const char kind : g_reads) {
        switch (static_cast<unsigned char>(kind) % 5) {
        case 0: (void)line.getNextInt(); break;
        case 1: (void)line.getNextBool(); break;
        case 2: (void)line.getNextString(kind & 8); break;
        case 3: (void)line.getNextStringList(kind & 8); break;
        default: (void)line.nextArgumentIs(line.getArgumentIdentifiers().back()); break;
        }
    }
    return TCL_OK;
}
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
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
    g_command = &command;
    g_reads.assign(reinterpret_cast<const char*>(data), size < 4 ? size : 4);
    const std::vector<std::string> names = command.getDescriptor()->getSubCommandNames();
    for (const std::string& name : names)
        command.addSubCommand(name, &ReadWords);
    for (const std::string& name : names) {
        std::vector<Tcl_Obj*> words;
        for (const char* word : {"fuzz", "", "1", "-x", "{a b}", "yes"})
            words.push_back(Tcl_NewStringObj(word, -1));
        Tcl_SetStringObj(words[1], name.c_str(), static_cast<int>(name.size()));
        for (Tcl_Obj* word : words)
            Tcl_IncrRefCount(word);
        for (int count = 1; count <= static_cast<int>(words.size()); ++count)
            (void)command.dispatch(nullptr, g_interp, count, words.data());
        for (Tcl_Obj* word : words)
            Tcl_DecrRefCount(word);
    }
    g_command = nullptr;
    return 0;
}
