// Fuzz target of the direct XML reader against Xerces: the input is a document, parsed once with the
// direct reader (Xerces taking over where it stops) and once by Xerces alone; the events the states
// see and the outcome must agree. Xerces may find a fault of the encoding a block ahead of the
// events in front of it, so on the same error it may have delivered a prefix of the direct events.
#include "fuzz/fuzz_support.h"

#include "foundation/xml/xmlimportstate.h"
#include "foundation/xml/xmlsaxparser.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<XmlPlatformGuard> g_xml;

class TraceState : public XmlImportState {
public:
    explicit TraceState(std::vector<std::string>& log) : XmlImportState("r"), log(log) {}
    void OnStartElement() override
    {
        std::string line = "start " + CurrentElement();
        for (const auto& [name, value] : Attributes())
            line += " " + name + "=[" + value + "]";
        log.push_back(line);
    }
    void OnEndElement() override { log.push_back("end " + CurrentElement() + " text=[" + Text() + "]"); }

private:
    std::vector<std::string>& log;
};

std::vector<std::string> Trace(XmlSaxParser& parser, const std::string& path, bool direct)
{
    std::vector<std::string> log;
    parser.SetDirectReading(direct);
    try {
        parser.Parse(path, new TraceState(log), 0);
        log.push_back("ok");
    } catch (const std::exception& e) {
        log.push_back(std::string("error: ") + e.what());
    }
    return log;
}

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
    std::vector<std::string> direct = Trace(parser, path, true);
    const std::vector<std::string> xerces = Trace(parser, path, false);
    if (direct == xerces)
        return 0;
    // The same error after a prefix of the direct events is fine.
    if (direct.back() != xerces.back() || direct.back() == "ok" || direct.size() < xerces.size())
        std::abort();
    for (std::size_t i = 0; i + 1 < xerces.size(); ++i)
        if (direct[i] != xerces[i])
            std::abort();
    return 0;
}
