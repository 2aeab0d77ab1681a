// Fuzz target of the connector configuration: each input is a TavConnectorConfig.xml in the
// meta-data folder, loaded by Translator::LoadConfiguration.
#include "fuzz/fuzz_support.h"

#include "connector/parseStates/translator.h"
#include "foundation/util/kefexception.h"
#include "foundation/xml/xmlsaxparser.h"

#include <exception>
#include <memory>

#include <tcl.h>

namespace {
std::unique_ptr<XmlPlatformGuard> g_xml;
Tcl_Interp* g_interp = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_xml = std::make_unique<XmlPlatformGuard>();
    g_interp = Tcl_CreateInterp();
    Tcl_Eval(g_interp, "namespace eval tav {}");
    Tcl_SetVar(g_interp, "tav::metaDataDir", fuzzsupport::ScratchDir().c_str(), TCL_GLOBAL_ONLY);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::WriteScratchFile("TavConnectorConfig.xml", data, size);
    tav::Translator translator;
    try {
        translator.LoadConfiguration(g_interp);
    } catch (const KefException&) {
    } catch (const std::exception&) {
    }
    return 0;
}
