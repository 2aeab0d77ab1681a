// For tests of the XML readers: a state that logs every event it sees, and the comparison of a
// trace of the direct reader with one of Xerces alone.
#pragma once

#include "foundation/xml/xmlimportstate.h"
#include "foundation/xml/xmlsaxparser.h"

#include <cstdint>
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

// True when the bytes are well-formed UTF-8 (no over-long forms, surrogates or code points past
// U+10FFFF).
inline bool IsUtf8(const std::string& bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t length = c < 0x80 ? 1 : c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
        if (length == 0 || i + length > bytes.size())
            return false;
        std::uint32_t code = length == 1 ? c : c & (0x7fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3fu);
        }
        static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kLeast[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
            return false;
        i += length;
    }
    return true;
}

// Traces end with "ok" or "error: <message>". They agree when equal. Xerces finds a fault of the
// encoding where it converts a block of input, before the tags in front of the fault: so when the
// document is not UTF-8, both must fail and Xerces' events must lead the direct reader's, whose
// error may be one the states found in those tags.
inline bool SameOutcome(const std::vector<std::string>& direct, const std::vector<std::string>& xerces,
                        bool utf8)
{
    if (direct == xerces)
        return true;
    if (utf8 || direct.back() == "ok" || xerces.back() == "ok" || direct.size() < xerces.size())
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
