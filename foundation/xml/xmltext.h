// Character conversions between Xerces' UTF-16 strings and the connector's UTF-8 strings, the
// heap memory manager of the transcoders, and the hardening settings every parser here applies.
#pragma once

#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>

#include <memory>
#include <string>

// Takes blocks from the ordinary heap and gives them back there.
class ImMemoryManager : public xercesc::MemoryManager {
public:
    xercesc::MemoryManager* getExceptionMemoryManager() override { return this; }
    void* allocate(XMLSize_t size) override { return ::operator new(size); }
    void deallocate(void* p) override { ::operator delete(p); }
};

// A "utf8" transcoder (block size 16384); ENSUREs that the library can make one.
std::unique_ptr<xercesc::XMLTranscoder> MakeUtf8Transcoder();

// UTF-16 to UTF-8, in pieces of at most 1024 output bytes.
std::string XmlToUtf8(xercesc::XMLTranscoder& transcoder, const XMLCh* text, XMLSize_t length);
// The same into a string kept by the caller, whose memory is used again.
void XmlToUtf8(xercesc::XMLTranscoder& transcoder, const XMLCh* text, XMLSize_t length, std::string& result);
// UTF-8 to UTF-16, in pieces of at most 1024 characters; invalid UTF-8 throws KefException.
std::u16string Utf8ToXml(xercesc::XMLTranscoder& transcoder, const std::string& text);
// For library messages and names: UTF-8 without a transcoder of one's own.
std::string XmlToUtf8(const XMLCh* text);

// Entity expansions allowed per document; documents of the connector need none beyond the
// predefined entities and character references (which do not count). Xerces makes a reader with
// some 160 KB of buffers for every expansion, so the limit also bounds the work a document of
// nested entities can cause before it is refused.
constexpr XMLSize_t kXmlEntityExpansionLimit = 100;
