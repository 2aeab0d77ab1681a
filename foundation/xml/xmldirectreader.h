// XmlDirectReader: reads the common form of a document (UTF-8, no document type, no namespace
// prefixes) straight from its bytes into an ImportHandler, without Xerces' UTF-16 scan. Whatever
// else a document holds, and every error, is left to Xerces at the point where the reader stops.
#pragma once

#include <cstdint>
#include <string>

class ImportHandler;

class XmlDirectReader {
public:
    // Reads path (gzip when `gzip`) into the handler. True when the whole document was read and
    // delivered; false when the reader stopped at something it leaves to Xerces (another encoding,
    // a document type, prefixed names, a construct it does not read, any fault of the document or of
    // the file). Then the handler has had every tag before that point, and the text before the last
    // of those tags, exactly as Xerces would have delivered them, and nothing else. Exceptions of
    // the states pass through.
    static bool Read(const std::string& path, bool gzip, ImportHandler& handler);
};
