// TavConnector's entry: prepares the XML library, takes "-log <path>" off the end of the command
// line and hands over to the Tcl shell with the static packages "Kef" and "Tav".
#include "connector/process/tavconnectorcommand.h"
#include "foundation/util/connectorlog.h"
#include "foundation/util/kefexception.h"
#include "foundation/util/safeoutput.h"
#include "foundation/xml/xmlsaxparser.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <malloc.h>
#include <sys/mman.h>
#include <tcl.h>
#include <unistd.h>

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
// A refresh builds tables of many small records (some 85 MB for a 50 MB storage package), and on
// 4 KiB pages every new page costs a fault when first touched, which is dear on virtual machines
// (up to a quarter of a refresh there). So the heap is extended once by a region that the kernel
// may back with huge pages, and kept: the small records are then carved from it. Where huge pages
// are off (or the calls fail) nothing changes but the heap's size.
void PrepareHeapForLargeTables()
{
    constexpr std::size_t kRegion = std::size_t{256} << 20;
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kRegion));  // keep the region after it is freed
    mallopt(M_TOP_PAD, 64 << 20);
    mallopt(M_MMAP_MAX, 0);  // this one block from the heap, not from a mapping of its own
    void* region = std::malloc(kRegion);
    mallopt(M_MMAP_MAX, 65536);
    if (region == nullptr)
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(region) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(region) + kRegion) & ~(kHuge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    std::free(region);
}

// Tcl_Exit's stand-in: output that standard output or the log file did not take (a full disk)
// is named on standard error and fails the run, then Tcl ends the process its usual way. Tcl's
// own exit would drop a failed flush of standard output without a word.
void ConnectorExit(ClientData clientData)
{
    int status = static_cast<int>(reinterpret_cast<std::intptr_t>(clientData));
    std::string lost;
    if (Tcl_Channel out = Tcl_GetStdChannel(TCL_STDOUT); out && Tcl_Flush(out) != TCL_OK) {
        const int error = Tcl_GetErrno();
        lost = CouldNotWriteMessage("standard output") + ": " + std::strerror(error != 0 ? error : EIO);
    }
    if (lost.empty())
        lost = ConnectorLog::ProcessLostWrites();
    if (!lost.empty()) {
        std::fprintf(stderr, "%s\n", lost.c_str());
        std::fflush(stderr);
        if (status == 0)
            status = 1;
    }
    Tcl_SetExitProc(nullptr);
    Tcl_Exit(status);
}

int ConnectorAppInit(Tcl_Interp* interp)
{
    Tcl_SetExitProc(&ConnectorExit);
    if (Tcl_Init(interp) == TCL_ERROR)
        return TCL_ERROR;
    Tcl_StaticPackage(nullptr, "Kef", Kef_Init, nullptr);
    Tcl_StaticPackage(nullptr, "Tav", TavConnector_Init, nullptr);
    Tcl_SetVar(interp, "tcl_rcFileName", "~/tavconnectorrc.tcl", TCL_GLOBAL_ONLY);
    return TCL_OK;
}

// True when Tcl_Main will take a script file from the command line ("FILE ..." or
// "-encoding NAME FILE ..."), by the same test it applies itself.
bool ScriptFileGiven(int argc, char** argv)
{
    if (argc > 3 && std::strcmp(argv[1], "-encoding") == 0 && argv[3][0] != '-')
        return true;
    return argc > 1 && argv[1][0] != '-';
}
}  // namespace

int main(int argc, char** argv)
{
    PrepareHeapForLargeTables();
    XmlPlatformGuard xmlPlatform;
    if (argc >= 3 && std::strcmp(argv[argc - 2], "-log") == 0) {
        SetConnectorLogFileName(argv[argc - 1]);
        argc -= 2;
    }
    // A script read from a pipe or a file on standard input runs as a script file does: its
    // first error ends the program with status 1, so a batch caller sees the failure. Tcl's own
    // loop for a non-terminal input would report the error and go on to exit with 0.
    if (!ScriptFileGiven(argc, argv) && !isatty(STDIN_FILENO)) {
        Tcl_FindExecutable(argv[0]);  // Tcl's objects need its subsystems first
        Tcl_SetStartupScript(Tcl_NewStringObj("/dev/stdin", -1), nullptr);
    }
    Tcl_Main(argc, argv, ConnectorAppInit);
    return 0;
}
