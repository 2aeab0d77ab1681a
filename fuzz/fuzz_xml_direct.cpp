// Fuzz target of the direct XML reader against Xerces: the input is a document, parsed once with the
// direct reader (Xerces taking over where it stops) and once by Xerces alone; the events the states
// see and the outcome must agree. Xerces may find a fault of the encoding a block ahead of the
// events in front of it: on a document that is not UTF-8 it may have delivered a prefix of the
// direct events, and its error may differ from one the states found in the others.
#include "fuzz/fuzz_support.h"

#include "foundation/xml/xmlsaxparser.h"
#include "foundation/xml/tests/tracestate.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<XmlPlatformGuard> g_xml;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_xml = std::make_unique<XmlPlatformGuard>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzsupport::WriteScratchFile("direct.xml", data, size);
    XmlSaxParser parser;
    const std::vector<std::string> direct = TraceOf(parser, path, true);
    const std::vector<std::string> xerces = TraceOf(parser, path, false);
    if (!SameOutcome(direct, xerces, IsUtf8(std::string(reinterpret_cast<const char*>(data), size)))) {
        for (const auto* trace : {&direct, &xerces}) {
            std::fprintf(stderr, trace == &direct ? "direct:\n" : "Xerces alone:\n");
            for (const std::string& line : *trace)
                std::fprintf(stderr, "  %s\n", line.c_str());
        }
        std::abort();
    }
    return 0;
}
