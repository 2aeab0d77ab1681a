// For tests of the XML readers: a state that logs every event it sees, and the comparison of a
// trace of the direct reader with one of Xerces alone.
#pragma once

#include "foundation/xml/xmlimportstate.h"
#include "foundation/xml/xmlsaxparser.h"

#include <exception>

#include <string>
#include <vector>

// One state for the whole document ("r"), logging every event it sees and its own deletion. The
// text a state can see is that from its last start tag to an end tag; the start of a tag clears it.
class TraceState : public XmlImportState {
public:
    explicit TraceState(std::vector<std::string>& log) : XmlImportState("r"), log(log) {}
    ~TraceState() override { log.push_back("deleted"); }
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

// Traces end with "ok" or "error: <message>". They agree when equal, or when both end with the same
// error and Xerces' events are a prefix of the direct reader's: Xerces finds a fault of the encoding
// where it converts a block of input, before the tags in front of the fault.
inline bool SameOutcome(const std::vector<std::string>& direct, const std::vector<std::string>& xerces)
{
    if (direct == xerces)
        return true;
    if (direct.back() != xerces.back() || direct.back() == "ok" || direct.size() <= xerces.size())
        return false;
    // Both end with "deleted" and the error; Xerces' events before them lead the direct ones.
    const std::size_t events = xerces.size() - 2;
    if (xerces[events] != "deleted" || direct[direct.size() - 2] != "deleted")
        return false;
    for (std::size_t i = 0; i < events; ++i)
        if (direct[i] != xerces[i])
            return false;
    return true;
}

// The trace of one parse of path (with the direct reader or by Xerces alone), ending with "ok" or the
// error.
inline std::vector<std::string> TraceOf(XmlSaxParser& parser, const std::string& path, bool direct)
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
