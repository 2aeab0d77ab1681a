// UTF-8/UTF-16 conversion through Xerces transcoders.
#include "foundation/xml/xmltext.h"

#include "foundation/util/kefexception.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

using namespace xercesc;

namespace {
// Converts text between Xerces' UTF-16 and UTF-8. The length-taking conversions work through a
// transcoder that the caller makes once and passes in, looping over fixed stack buffers; the
// overload for null-terminated text needs none and also renders library messages for errors raised
// here.
ImMemoryManager& TranscoderMemory()
{
    // Static because transcoders keep using this manager until they are destroyed.
    static ImMemoryManager manager;
    return manager;
}
}  // namespace

// Needs XMLPlatformUtils::Initialize to have run, since that sets fgTransService.
std::unique_ptr<XMLTranscoder> MakeUtf8Transcoder()
{
    XMLTransService::Codes failReason = XMLTransService::Ok;
    static const XMLCh utf8[] = {u'u', u't', u'f', u'8', 0};
    std::unique_ptr<XMLTranscoder> transcoder(
        XMLPlatformUtils::fgTransService->makeNewTranscoderFor(utf8, failReason, 16384, &TranscoderMemory()));
    ENSURE(failReason == XMLTransService::Ok);
    return transcoder;
}

std::string XmlToUtf8(XMLTranscoder& transcoder, const XMLCh* text, XMLSize_t length)
{
    std::string result;
    XmlToUtf8(transcoder, text, length, result);
    return result;
}

void XmlToUtf8(XMLTranscoder& transcoder, const XMLCh* text, XMLSize_t length, std::string& result)
{
    // Names, codes and numbers are ASCII: those characters are their own UTF-8, no transcoder
    // needed. Copied in one pass that also notes whether any character was not ASCII.
    result.resize(length);
    char* out = result.data();
    // Collects the bits of all characters: "é" (0xE9) lifts it to 0x80 or more, and the truncated
    // bytes already copied are then thrown away. Empty input leaves it 0 and returns an empty
    // result.
    XMLCh any = 0;
    for (XMLSize_t i = 0; i < length; ++i) {
        any |= text[i];
        out[i] = static_cast<char>(text[i]);
    }
    if (any < 0x80)
        return;
    result.clear();
    XMLByte buffer[1024];
    XMLSize_t done = 0;
    while (done < length) {
        XMLSize_t eaten = 0;
        const XMLSize_t produced =
            transcoder.transcodeTo(text + done, length - done, buffer, sizeof buffer, eaten, XMLTranscoder::UnRep_RepChar);
        if (eaten == 0)
            break;  // cannot happen for UTF-8 output: every character fits in 1024 bytes
        result.append(reinterpret_cast<const char*>(buffer), produced);
        // Advances by UTF-16 units read, not bytes written: "é" eats 1 and produces 2.
        done += eaten;
    }
}

std::u16string Utf8ToXml(XMLTranscoder& transcoder, const std::string& text)
{
    std::u16string result;
    XMLCh buffer[1024];
    unsigned char sizes[1024];
    const auto* bytes = reinterpret_cast<const XMLByte*>(text.data());
    XMLSize_t done = 0;
    try {
        while (done < text.size()) {
            XMLSize_t eaten = 0;
            const XMLSize_t produced = transcoder.transcodeFrom(bytes + done, text.size() - done, buffer, 1024, eaten, sizes);
            // A text ending in a lone 0xC3 leaves that byte uneaten; without this check the loop
            // would never end.
            if (eaten == 0)
                throw KefException("Invalid UTF-8 text for XML output: incomplete character");
            result.append(reinterpret_cast<const char16_t*>(buffer), produced);
            done += eaten;
        }
    } catch (const XMLException& e) {
        throw KefException("Invalid UTF-8 text for XML output: " + XmlToUtf8(e.getMessage()));
    }
    return result;
}

std::string XmlToUtf8(const XMLCh* text)
{
    if (!text)
        return {};
    // Owns the converted bytes, so they are copied into the returned string before it goes.
    TranscodeToStr utf8(text, "UTF-8");
    return reinterpret_cast<const char*>(utf8.str());
}
